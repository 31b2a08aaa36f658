// Runs a call with the throwing error handler: the text of the fatal error
// it raises, or "" when it returns.
#pragma once

#include <string>

#include "out_error.h"

template <class Call>
std::string FatalText(Call call) {
  StOutErrorHandler errors_return(OutErrorThrowHandler);
  try {
    call();
  } catch (const CccFailure& failure) {
    return failure.what();
  }
  return "";
}
