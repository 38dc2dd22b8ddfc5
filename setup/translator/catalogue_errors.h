#pragma once
// The catalogue's failures, a branch of the program's one failure root. Operations that catch
// "everything" catch std::exception; these name what went wrong for the callers that care.
#include "text/error.h"

namespace translator {

/// A catalogue operation failed.
struct CatalogueError : zelvane::Failure {
    using zelvane::Failure::Failure;
};

/// A file could not be opened, read, written, moved or removed, or an edit was refused.
struct IoError : CatalogueError {
    using CatalogueError::CatalogueError;
};

/// A catalogue file is not well-formed XML, lacks an element or attribute it needs, or holds
/// text that cannot be written as XML.
struct XmlError : CatalogueError {
    using CatalogueError::CatalogueError;
};

/// Another writer held the catalogue folder's lock for longer than the catalogue waits.
struct LockError : CatalogueError {
    using CatalogueError::CatalogueError;
};

}  // namespace translator
