/*
 * Turns a list of actions into Mermaid flowchart lines and wraps them in a page.
 * buildWorkflowGraph writes one labelled node per action and a solid edge for each non-option
 * action that starts another. For options (actions with a positive from), it writes either a
 * dotted cancel edge or a copied node with its own copied target, then a green-styled parent with
 * a subgraph of its options. workflowLabel cleans each name for a quoted label, and
 * workflowGraphSource joins and escapes the lines. workflowScale turns the size percentage into a
 * scale, and workflowPage embeds both in HTML.
 */
#include "actions/workflow_graph.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <set>

#include "platform/web/mermaid.h"

namespace {

void replaceAll(std::string& s, const std::string& from, const std::string& to) {
  // The search resumes after the inserted text, so a replacement that contains the searched text
  // is not rescanned; doubling "\\" ends after one pass.
  for (size_t pos = 0; (pos = s.find(from, pos)) != std::string::npos; pos += to.size()) s.replace(pos, from.size(), to);
}

// Absent, zero and negative ids all mean no link.
bool positive(const std::optional<long long>& v) { return v && *v > 0; }

std::string upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}

// Counts UTF-8 characters so a cut never splits one.
size_t charCount(const std::string& s) {
  // Bytes of the form 10xxxxxx continue a UTF-8 character, so only the other bytes are counted.
  return static_cast<size_t>(std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// Stops at the lead byte of character n+1, so the continuation bytes of character n are kept: "aé"
// cut to 2 keeps all three bytes.
std::string firstChars(const std::string& s, size_t n) {
  size_t chars = 0, i = 0;
  for (; i < s.size(); ++i) {
    if ((s[i] & 0xC0) != 0x80) {
      if (chars == n) break;
      ++chars;
    }
  }
  return s.substr(0, i);
}

}  // namespace

std::string workflowLabel(const std::string& name, long long id) {
  // Only spaces and tabs are trimmed; a name of blanks becomes empty and falls back to "Action
  // <id>".
  const size_t b = name.find_first_not_of(" \t");
  std::string s = b == std::string::npos ? std::string() : name.substr(b, name.find_last_not_of(" \t") - b + 1);
  replaceAll(s, "\"", "&quot;");
  replaceAll(s, "'", "&apos;");
  // Markup in a name stays text, as quotes do.
  replaceAll(s, "<", "&lt;");
  replaceAll(s, ">", "&gt;");
  s.erase(std::remove(s.begin(), s.end(), '`'), s.end());
  replaceAll(s, "|", " - ");
  replaceAll(s, "\r\n", " ");
  replaceAll(s, "\n", " ");
  replaceAll(s, "\r", " ");
  // A label over 70 characters keeps its first 67 plus "...", so it ends at exactly 70.
  if (charCount(s) > 70) s = firstChars(s, 67) + "...";
  if (s.empty()) s = "Action " + std::to_string(id);
  return s;
}

WorkflowGraph buildWorkflowGraph(const std::vector<WorkflowAction>& actions, bool showExceptions) {
  WorkflowGraph g;
  g.lines.push_back("graph LR");
  // With no actions, drewActions stays false, so the visualizer keeps the exceptions box hidden.
  if (actions.empty()) {
    g.lines.push_back("    A[No workflow actions defined yet]");
    g.log.push_back("Query is empty \xE2\x86\x92 placeholder node added");
    return g;
  }
  g.drewActions = true;
  g.log.push_back("Query active: True");
  g.log.push_back("Records: " + std::to_string(actions.size()));
  std::map<long long, std::string> labels;
  // On duplicate ids the later name wins, and every node line of that id uses it.
  for (const auto& a : actions) labels[a.id] = workflowLabel(a.name, a.id);
  // A target the list does not hold is named by its id.
  auto labelOf = [&](long long id) {
    auto it = labels.find(id);
    return it != labels.end() ? it->second : "Action " + std::to_string(id);
  };
  std::map<long long, std::vector<long long>> options;
  std::set<long long> optionIds;
  for (const auto& a : actions)
    if (positive(a.from)) {
      options[*a.from].push_back(a.id);
      optionIds.insert(a.id);
    }
  g.log.push_back("Grouped options by parent: " + std::to_string(options.size()));
  const std::string exceptionStyle = " fill:#ffe6e6,stroke:#ff4d4d,stroke-width:2px";
  auto isException = [&](const WorkflowAction& a) { return upper(a.type) == "EXCEPTION"; };
  auto node = [](long long id) { return "A" + std::to_string(id); };
  auto days = [](const WorkflowAction& a) {
    std::string d = a.inDays ? std::to_string(*a.inDays) : "0";
    return d;
  };
  for (const auto& a : actions) {
    g.lines.push_back("    " + node(a.id) + "[\"" + labels[a.id] + "\"]");
    if (isException(a)) g.lines.push_back("    style " + node(a.id) + exceptionStyle);
  }
  // Subtracting one leaves out "graph LR"; style lines count too, so three actions with one
  // exception report 4.
  g.log.push_back("Original nodes created: " + std::to_string(g.lines.size() - 1));
  for (const auto& a : actions)
    if (!optionIds.count(a.id) && positive(a.starts))
      g.lines.push_back("    " + node(a.id) + " -->|\"" + days(a) + " days\"| " + node(*a.starts));
  g.log.push_back("Non-option continuations added");
  for (const auto& a : actions) {
    if (!optionIds.count(a.id)) continue;
    // With exceptions shown, an option draws only its dotted cancel edge and no continuation.
    if (showExceptions) {
      if (positive(a.cancels))
        g.lines.push_back("    " + node(a.id) + " -.->|\"cancels to " + std::to_string(*a.cancels) + "\"| " + node(*a.cancels));
      continue;
    }
    const std::string dup = node(a.id) + "_dup";
    g.lines.push_back("    " + dup + "[\"" + labels[a.id] + "\"]");
    if (isException(a)) g.lines.push_back("    style " + dup + exceptionStyle);
    if (positive(a.starts)) {
      // The target copy carries the option's id, so two options starting the same action get
      // separate boxes; it is styled by the option's type, not the target's.
      const std::string target = node(*a.starts) + "_next_dup_" + std::to_string(a.id);
      g.lines.push_back("    " + target + "[\"" + labelOf(*a.starts) + "\"]");
      if (isException(a)) g.lines.push_back("    style " + target + exceptionStyle);
      g.lines.push_back("    " + dup + " -->|\"" + days(a) + " days opt\"| " + target);
    }
  }
  // Parents come in ascending id order and children in input order; a parent id absent from the
  // list still gets a style and an edge.
  for (const auto& [parent, children] : options) {
    g.lines.push_back("    style " + node(parent) + " fill:#d4f4dd,stroke:#28a745,stroke-width:2px");
    g.lines.push_back("    subgraph OptionsFrom_" + std::to_string(parent));
    g.lines.push_back("      direction TB");
    for (long long child : children) g.lines.push_back("      " + node(child));
    g.lines.push_back("    end");
    g.lines.push_back("    " + node(parent) + " -.->|\"Options From\"| OptionsFrom_" + std::to_string(parent));
  }
  g.log.push_back("Option subgraphs created: " + std::to_string(options.size()));
  return g;
}

std::string workflowGraphSource(const WorkflowGraph& g) {
  std::string out;
  for (const auto& l : g.lines) out += l + "\r\n";
  replaceAll(out, "\\", "\\\\");
  replaceAll(out, "&", "&amp;");
  return out;
}

std::string workflowScale(int imageSize) {
  // 100 gives "1", 150 gives "1.5", 20 gives "0.3" and 600 gives "5".
  double s = std::clamp(imageSize / 100.0, 0.3, 5.0);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", s);
  return buf;
}

std::string workflowPage(const std::string& graphSource, const std::string& scale) {
  return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"UTF-8\">\n"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1.0\">\n"
         "<style>\n"
         "html, body { margin:0; padding:0; width:100%; height:100%; overflow:hidden; background:#fff; }\n"
         "#mermaidContainer { width:100%; height:100%; overflow:auto; touch-action: pan-x pan-y pinch-zoom; cursor: grab; }\n"
         "#mermaidContainer:active { cursor: grabbing; }\n"
         "svg { width:100% !important; height:auto !important; display:block; margin:0 auto; }\n"
         "</style>\n</head>\n<body>\n"
         "<div id=\"mermaidContainer\" class=\"mermaid\" data-scale=\"" + scale + "\">\n" + graphSource + "</div>\n" +
         web::mermaidScriptTags() + "\n</body>\n</html>\n";
}
