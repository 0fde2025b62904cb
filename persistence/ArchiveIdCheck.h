#pragma once
// A check of an XML archive's class and object numbers before the archive
// library reads it. The library indexes its tables with these numbers as
// they stand: a negative class number, a reference to a class or object not
// yet seen, or a number that skips ahead makes it read outside its tables.
// Files the library writes number classes and objects from 0 in the order of
// first appearance and refer only backwards, so nothing they hold is refused.

#include <string>

// Throws std::runtime_error naming the first number out of order.
void CheckArchiveIds(const std::string& text);

// Throws std::runtime_error when written archive text holds a float the
// library cannot read back ("inf", "nan"): one such value would stop the
// whole file from loading, so a writer refuses to save it.
void CheckWrittenNumbers(const std::string& text);

// The whole of a file, for checking and then reading from memory. Throws
// std::runtime_error when it cannot be read.
std::string ReadWholeFile(std::istream& in);
