#pragma once

#include <exception>
#include <string>

// The engine's exception for programming errors and unusable states.
class QuarnException : public std::exception
{
public:
  // With `log` set the message is also logged at level 4.
  explicit QuarnException(std::string message, bool log = false);
  const char* what() const noexcept override { return mMessage.c_str(); }

  std::string mMessage;
};
