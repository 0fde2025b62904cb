#pragma once
// Colours AngelScript in a JUCE code editor. Besides the language's keywords
// it marks as keywords the engine's component class names and the type names
// the script interface declares, so engine types stand out in scripts.
//
// The keyword groups (by word length) are built once per process, by the
// first tokeniser made; names registered after that are not added. Make the
// first one after start-up (the component registry and the script manager).

#include <juce_gui_extra/juce_gui_extra.h>

class AngelScriptCodeTokeniser : public juce::CodeTokeniser
{
public:
  // Token types: indices into getDefaultColourScheme().
  enum TokenType
  {
    tokenType_error = 0,
    tokenType_comment,
    tokenType_keyword,
    tokenType_operator,
    tokenType_identifier,
    tokenType_variable,  // a name after "@"
    tokenType_integer,
    tokenType_float,
    tokenType_string,
    tokenType_bracket,
    tokenType_punctuation,
    tokenType_preprocessor
  };

  AngelScriptCodeTokeniser();
  ~AngelScriptCodeTokeniser() override;

  int readNextToken(juce::CodeDocument::Iterator& source) override;
  juce::CodeEditorComponent::ColourScheme getDefaultColourScheme() override;

  // True when the `length` bytes at `text` are a word of the keyword group of
  // that length (2 to 7, or 8 to 16 for the "other" group). Allocates nothing.
  static bool IsKeyword(const char* text, int length);
  // Fills the keyword groups the first time it is called: the fixed words,
  // then the registered component names and the script type names.
  static void BuildKeywordTables();
};
