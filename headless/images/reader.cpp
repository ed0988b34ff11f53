/*
 * Splits text into lines and words for the format readers. Each advance ends in `Take`, so passing
 * the end throws `InvalidImage`.
 */
#include "headless/images/reader.h"

#include <algorithm>

namespace Sarnel::Headless::Images {
namespace {

bool IsSpace(std::uint8_t letter) { return letter == ' ' || ('\t' <= letter && letter <= '\r'); }

}  // namespace

bool Reader::Accept(std::string_view text) {
  if (!Text().starts_with(text)) return false;
  Take(text.size());
  return true;
}

std::string_view Reader::Line() {
  const std::string_view line = Text().substr(0, Text().find('\n'));
  // A last line without a line feed throws, as the count then passes the end.
  Take(line.size() + 1);
  return line;
}

std::string_view Reader::Word() {
  const auto endsWord = [](std::uint8_t letter) { return IsSpace(letter) || letter == '#'; };
  while (!_rest.empty() && endsWord(_rest.front())) {
    if (Byte() == '#') Line();
  }
  // `12#note` gives `12`; at the end of the file the word is empty.
  const auto length = static_cast<std::size_t>(std::ranges::find_if(_rest, endsWord) - _rest.begin());
  const std::string_view word = Text().substr(0, length);
  Take(length);
  return word;
}

}  // namespace Sarnel::Headless::Images
