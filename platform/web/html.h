// Building HTML. Every text and attribute value that reaches the browser is escaped here and
// nowhere else; raw() is only for controls whose content is HTML by definition (HTML frame,
// HTML memo) and for markup this module writes itself.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace web {

// & < > " ' as entities.
std::string escapeHtml(std::string_view s);

// A colour the program sets on a control (font or background). Only ever written as #rrggbb,
// so no colour can carry style text.
struct Color {
  bool set = false;
  uint8_t r = 0, g = 0, b = 0;
  static Color rgb(int r, int g, int b);
  static Color none() { return {}; }
  std::string css() const;   // "#rrggbb", "" when not set
  bool operator==(const Color&) const = default;
};

inline Color rgb(int r, int g, int b) { return Color::rgb(r, g, b); }
namespace colors {
inline const Color Black = Color::rgb(0, 0, 0);
inline const Color Red = Color::rgb(255, 0, 0);
inline const Color Green = Color::rgb(0, 128, 0);
inline const Color Blue = Color::rgb(0, 0, 255);
inline const Color Magenta = Color::rgb(255, 0, 255);
inline const Color Crimson = Color::rgb(220, 20, 60);
}  // namespace colors

class Html {
 public:
  // "<tag"; follow with attributes, then start() or selfClose().
  Html& open(std::string_view tag);
  Html& attr(std::string_view name, std::string_view value);
  Html& attr(std::string_view name, long long value);
  Html& attrIf(bool cond, std::string_view name, std::string_view value) {
    return cond ? attr(name, value) : *this;
  }
  Html& flag(std::string_view name, bool on = true);   // boolean attribute
  Html& start();                                       // ">"
  Html& end(std::string_view tag);                     // "</tag>"
  Html& text(std::string_view s);                      // escaped text
  Html& raw(std::string_view s);                       // trusted markup
  // open + attrs-less start + text + end
  Html& element(std::string_view tag, std::string_view textContent);

  std::string& str() { return out_; }
  const std::string& str() const { return out_; }

 private:
  std::string out_;
};

// Builds a style attribute value; each value is checked or numeric, so the result is safe.
class Style {
 public:
  Style& px(std::string_view prop, int v);
  Style& color(std::string_view prop, const Color& c);
  Style& keyword(std::string_view prop, std::string_view kw);   // letters, digits, '-', ' ', '%', '.' only
  Style& raw(std::string_view decl);                            // a fixed declaration of this module
  bool empty() const { return s_.empty(); }
  const std::string& str() const { return s_; }

 private:
  std::string s_;
};

}  // namespace web
