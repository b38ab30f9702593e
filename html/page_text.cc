// The page's text writers: its escaping by the text layer's one character
// rule, and its formatter, the text layer's (see page.h and page_parts.h).
#include <cstring>

#include "html/page.h"
#include "html/page_parts.h"
#include "text/printf_forms.h"
#include "text/shown.h"
#include "text/textio.h"

void AddSignificant(std::string& out, double value) { AddFormatted(out, "%#.4g", value); }

void AddRatioInTitle(std::string& out, double value) {
  AddSignificant(out, value);
  if (!out.empty() && out.back() == '.') out.pop_back();
}

std::string HtmlEscaped(const char* text) {
  std::string out;
  const std::size_t len = std::strlen(text);
  for (std::size_t at = 0; at < len;) {
    const Character character = CharacterAt(text + at, len - at);
    const char c = text[at];
    if (character.kind == CharacterKind::kNotText) {
      out += "\xEF\xBF\xBD";  // no XML text may hold it: U+FFFD
    } else if (character.kind != CharacterKind::kPlain) {
      AddWrittenOut(out, text + at, character);
    } else if (c == '&') {
      out += "&amp;";
    } else if (c == '<') {
      out += "&lt;";
    } else if (c == '>') {
      out += "&gt;";
    } else if (c == '"') {
      out += "&quot;";
    } else {
      out.append(text + at, character.length);
    }
    at += character.length;
  }
  return out;
}
