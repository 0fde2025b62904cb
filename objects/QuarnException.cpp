/*
 * Keeps the message that what() returns; logging it is optional.
 */
#include "objects/QuarnException.h"

#include "core/Log.h"

QuarnException::QuarnException(std::string message, bool log) : mMessage(std::move(message))
{
  if (log)
    Log(4, mMessage);
}
