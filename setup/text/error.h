#pragma once
// The program's two roots of what a run throws. A failure (something went wrong) derives from
// Error, a std::exception; a stop (the run ends with a status after the user has been told, or by
// the user's own choice) derives from Stop, which is none, so that no handler of failures, not
// even one of std::exception, can take a stop for a failure.
#include <stdexcept>
#include <string>

namespace zelvane {

/// Every failure the program throws derives from this.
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

/// Ends the run with `status` as the program's exit status; not a failure, and no std::exception.
/// Only the entry shell catches it; a handler that must catch everything lets it through.
struct Stop {
    int status = 0;
};

/// Ends the run with an exit status after any message has been shown.
struct QuietStop : Stop {
    explicit QuietStop(int status_ = 0) : Stop{status_} {}
};

}  // namespace zelvane
