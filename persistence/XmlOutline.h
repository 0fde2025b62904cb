#pragma once

#include <string>
#include <utility>
#include <vector>

// The element tree of an XML text with the line each element starts on, for
// checking outside files before the archive library reads them. Only what
// archives use is understood: a declaration, a document type and comments
// before the root, then elements with quoted attributes, and text.
class XmlOutline
{
public:
  struct Element
  {
    std::string name;
    int line = 0;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::string text;              // the element's own text, trimmed
    std::vector<size_t> children;  // indices into elements
  };

  // False, with the problem and its line, when the text is not well formed.
  bool Parse(const std::string& text);

  // The value of an attribute of the element, or null.
  const std::string* Attribute(size_t element, const std::string& name) const;

  std::vector<Element> elements;  // elements[0] is the root once parsed
  std::string error;
  int errorLine = 0;

  // Deeper nesting than any archive of ours is refused.
  static constexpr size_t kMaxDepth = 64;
};
