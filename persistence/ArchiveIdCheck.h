#pragma once
// A first check of an XML archive's class and object numbers, over the whole
// text before the library reads it: a negative class number, a number given
// twice, or a reference to a class or object not yet seen is refused at once,
// and the file with it. Files the library writes number classes and objects
// in the order of first appearance and refer only backwards, so nothing they
// hold is refused. Whether a class number fits the reader's own table is
// checked as it is read (CheckedXmlIArchive.h).

#include <istream>
#include <string>

// Throws std::runtime_error naming the first number out of order. The stream
// form reads to the stream's end in small pieces.
void CheckArchiveIds(const std::string& text);
void CheckArchiveIds(std::istream& in);

// Throws std::runtime_error when written archive text holds a float the
// library cannot read back ("inf", "nan"): one such value would stop the
// whole file from loading, so a writer refuses to save it.
void CheckWrittenNumbers(const std::string& text);
