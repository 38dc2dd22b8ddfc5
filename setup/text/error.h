#pragma once
// The one root of the program's exceptions. A failure (something went wrong) and a stop (the run
// ends with a status after the user has been told, or by the user's own choice) are kept apart,
// so that a handler of failures never swallows a stop.
#include <stdexcept>
#include <string>

namespace zelvane {

/// Every exception the program throws derives from this.
struct Error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// Something went wrong; what() says what, in the program's own (English) words.
struct Failure : Error {
    using Error::Error;
};

/// Misuse by the program itself: a call out of order, a value it must not pass.
struct ProgramFault : Failure {
    using Failure::Failure;
};

/// Ends the run with an exit status after any message has been shown; not a failure.
struct QuietStop : Error {
    explicit QuietStop(int status_ = 0)
        : Error("the run ends with status " + std::to_string(status_)), status(status_) {}
    int status;
};

}  // namespace zelvane
