#pragma once

#include <exception>
#include <string>
#include <utility>

// Raised when a file's identity cannot be taken.
class FileIDException : public std::exception
{
public:
  explicit FileIDException(std::string message) : mMessage(std::move(message)) {}
  const char* what() const noexcept override { return mMessage.c_str(); }

  std::string mMessage;
};
