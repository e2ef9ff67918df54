// The flowchart text of the action catalogue: golden texts for the shapes the diagram draws.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actions/workflow_graph.h"

namespace {

using Texts = std::vector<std::string>;

// The style suffix drawn for actions whose type is "exception".
const std::string kException = " fill:#ffe6e6,stroke:#ff4d4d,stroke-width:2px";

// Judging by the expected lines, the fields after id, name and type are: the action cancelled, the
// action started, the action whose options this one belongs to, and the days. Action 5 cancels 0,
// which draws no cancel edge. Action 4 starts 99, which is not in the list.
std::vector<WorkflowAction> catalogue() {
  return {{1, "Intro", "Call", {}, {}, {}, 0},
          {2, "Quote", "Email", {}, 4, 1, 14},
          {3, "Visit", "exception", 4, {}, 1, {}},
          {4, "Follow", "Call", {}, 99, {}, {}},
          {5, "Odd", "Call", 0, 77, 1, 2}};
}

// Every catalogue here ends with this block: action 1 styled as the source of options, a subgraph
// of the three actions whose options-from is 1, and one dotted edge into it.
const Texts kGroup = {"    style A1 fill:#d4f4dd,stroke:#28a745,stroke-width:2px",
                      "    subgraph OptionsFrom_1",
                      "      direction TB",
                      "      A2",
                      "      A3",
                      "      A5",
                      "    end",
                      "    A1 -.->|\"Options From\"| OptionsFrom_1"};

// The vector is taken by value, so the caller's lines are copied before the group is appended.
Texts withGroup(Texts lines) {
  lines.insert(lines.end(), kGroup.begin(), kGroup.end());
  return lines;
}

TEST(WorkflowGraph, NoActionsDrawsThePlaceholder) {
  // An empty list draws a single placeholder node and reports that no actions were drawn.
  const WorkflowGraph g = buildWorkflowGraph({}, true);
  EXPECT_EQ(g.lines, (Texts{"graph LR", "    A[No workflow actions defined yet]"}));
  EXPECT_FALSE(g.drewActions);
}

TEST(WorkflowGraph, OptionsWithExceptionsShown) {
  const Texts nodes = {"graph LR",         "    A1[\"Intro\"]", "    A2[\"Quote\"]", "    A3[\"Visit\"]",
                       "    style A3" + kException, "    A4[\"Follow\"]", "    A5[\"Odd\"]"};
  Texts want = nodes;
  // Options draw no plain continuation; the missing target 99 still gets its edge.
  want.push_back("    A4 -->|\"0 days\"| A99");
  want.push_back("    A3 -.->|\"cancels to 4\"| A4");
  // With the flag true, option members draw their cancel edges but no duplicates.
  EXPECT_EQ(buildWorkflowGraph(catalogue(), true).lines, withGroup(want));

  // With the flag false, no cancel edge is drawn. Each option member gets a _dup copy instead, and
  // its started action gets a _next_dup_<member> node joined by a days edge marked "opt". A3
  // starts nothing, so it gets only its copy and style.
  want = nodes;
  want.push_back("    A4 -->|\"0 days\"| A99");
  for (const char* l : {"    A2_dup[\"Quote\"]", "    A4_next_dup_2[\"Follow\"]",
                        "    A2_dup -->|\"14 days opt\"| A4_next_dup_2", "    A3_dup[\"Visit\"]"})
    want.push_back(l);
  want.push_back("    style A3_dup" + kException);
  // A started action missing from the list is named by its id.
  for (const char* l : {"    A5_dup[\"Odd\"]", "    A77_next_dup_5[\"Action 77\"]", "    A5_dup -->|\"2 days opt\"| A77_next_dup_5"})
    want.push_back(l);
  EXPECT_EQ(buildWorkflowGraph(catalogue(), false).lines, withGroup(want));
}

TEST(WorkflowGraph, LabelsAreEscapedAndCut) {
  const std::string seventy(70, 'x');
  // Names are trimmed and their quotes made into entities. Backticks are dropped, a pipe becomes "
  // - ", and each line break becomes a space. Seventy characters are kept whole. Seventy-one
  // become 67 plus "...", which is 70 in all. Blank or empty names become "Action" and the id.
  const std::pair<std::string, std::string> cases[] = {
      {"  He said \"hi\" it's `x` a|b\r\nc\nd\re  ", "He said &quot;hi&quot; it&apos;s x a - b c d e"},
      {"<img src=x onerror=alert(1)>", "&lt;img src=x onerror=alert(1)&gt;"},
      {seventy, seventy},
      {seventy + "y", std::string(67, 'x') + "..."},
      {"   ", "Action 5"},
      {"", "Action 5"}};
  for (const auto& [name, label] : cases) EXPECT_EQ(workflowLabel(name, 5), label) << name;
}

TEST(WorkflowGraph, SourceDoublesBackslashesAndEscapesAmpersands) {
  const WorkflowGraph g = buildWorkflowGraph({{1, "a\\b \"q\"", "Call", {}, {}, {}, {}}}, true);
  // Lines are joined with CR LF and each gets one. The backslash is doubled, and the ampersand of
  // the already-escaped &quot; is escaped again.
  EXPECT_EQ(workflowGraphSource(g), "graph LR\r\n    A1[\"a\\\\b &amp;quot;q&amp;quot;\"]\r\n");
}

TEST(WorkflowGraph, ScaleFromImageSize) {
  // The scale is the image size divided by 100, held within 0.3..5. For example 20 gives 0.2,
  // which is raised to 0.3, and 600 is capped at 5. Whole results print without a decimal point.
  const std::pair<int, const char*> cases[] = {{20, "0.3"}, {40, "0.4"}, {100, "1"}, {500, "5"}, {10, "0.3"}, {600, "5"}};
  for (auto [size, scale] : cases) EXPECT_EQ(workflowScale(size), scale) << size;
}

TEST(WorkflowGraph, PageLoadsTheServedLibraryOnly) {
  const std::string page = workflowPage("graph LR\r\n", "0.4");
  EXPECT_NE(page.find("data-scale=\"0.4\""), std::string::npos);
  EXPECT_NE(page.find("<script src=\"/zorv/mermaid.min.js\"></script>"), std::string::npos);
  // No "http" anywhere on the page means the diagram library is loaded only from the server's own
  // path.
  EXPECT_EQ(page.find("http"), std::string::npos);
}

}  // namespace
