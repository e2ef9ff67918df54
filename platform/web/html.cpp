/*
 * Escapes text for HTML, formats colours and provides two string builders. Html appends markup to
 * one string through chained calls, passing every attribute value and text through escapeHtml.
 * Callers must order open, attr, start, text and end themselves, since nesting is not checked.
 * Style collects CSS declarations from numbers, Color::css output and keywords limited to a narrow
 * set of characters.
 */
#include "platform/web/html.h"

#include <cctype>
#include <cstdio>

namespace web {

std::string escapeHtml(std::string_view s) {
  std::string out;
  // The extra 16 bytes cover a few entities; longer output simply grows the string.
  out.reserve(s.size() + 16);
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      // Escaping the single quote means the text cannot end a single-quoted attribute either.
      case '\'': out += "&#39;"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

Color Color::rgb(int r, int g, int b) {
  // Out-of-range parts are clamped: rgb(300, -5, 128) gives #ff0080.
  auto clamp = [](int v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); };
  return Color{true, clamp(r), clamp(g), clamp(b)};
}

std::string Color::css() const {
  if (!set) return {};
  // Eight bytes hold '#', six hex digits and the terminator.
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%02x%02x%02x", r, g, b);
  return buf;
}

Html& Html::open(std::string_view tag) {
  out_.push_back('<');
  out_.append(tag);
  return *this;
}

Html& Html::attr(std::string_view name, std::string_view value) {
  out_.push_back(' ');
  out_.append(name);
  out_.append("=\"");
  out_.append(escapeHtml(value));
  out_.push_back('"');
  return *this;
}

Html& Html::attr(std::string_view name, long long value) { return attr(name, std::to_string(value)); }

Html& Html::flag(std::string_view name, bool on) {
  // flag(name, false) writes nothing at all.
  if (on) {
    out_.push_back(' ');
    out_.append(name);
  }
  return *this;
}

Html& Html::start() {
  out_.push_back('>');
  return *this;
}

Html& Html::end(std::string_view tag) {
  out_.append("</");
  out_.append(tag);
  out_.push_back('>');
  return *this;
}

Html& Html::text(std::string_view s) {
  out_.append(escapeHtml(s));
  return *this;
}

Html& Html::raw(std::string_view s) {
  out_.append(s);
  return *this;
}

Html& Html::element(std::string_view tag, std::string_view textContent) {
  return open(tag).start().text(textContent).end(tag);
}

Style& Style::px(std::string_view prop, int v) {
  // px("width", 120) appends "width:120px;".
  s_.append(prop).append(":").append(std::to_string(v)).append("px;");
  return *this;
}

Style& Style::color(std::string_view prop, const Color& c) {
  // An unset colour adds no declaration.
  if (c.set) s_.append(prop).append(":").append(c.css()).append(";");
  return *this;
}

Style& Style::keyword(std::string_view prop, std::string_view kw) {
  for (char c : kw)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == ' ' || c == '%' || c == '.')) return *this;
  s_.append(prop).append(":").append(kw).append(";");
  return *this;
}

Style& Style::raw(std::string_view decl) {
  s_.append(decl);
  return *this;
}

}  // namespace web
