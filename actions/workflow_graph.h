// The action catalogue as Mermaid flowchart text: one node per action, its continuations and
// cancellations as edges, and the options of an action grouped in a box beside it.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct WorkflowAction {
  long long id = 0;
  std::string name, type;
  std::optional<long long> cancels, starts, from, inDays;
};

struct WorkflowGraph {
  std::vector<std::string> lines;   // "graph LR" first
  std::vector<std::string> log;     // what the drawing did, for the visualizer's log
  bool drewActions = false;
};

// The node label of a name: trimmed, quotes and angle brackets as entities, back quotes removed,
// "|" as " - ", line breaks as blanks, at most 70 characters; blank: "Action <id>".
std::string workflowLabel(const std::string& name, long long id);

WorkflowGraph buildWorkflowGraph(const std::vector<WorkflowAction>& actions, bool showExceptions);

// The graph lines joined with CR LF, backslashes doubled and "&" written "&amp;", as the page
// carries it.
std::string workflowGraphSource(const WorkflowGraph& g);

// "Image Size" (percent) as the drawing's scale: size / 100 within 0.3 and 5, shortest form.
std::string workflowScale(int imageSize);

// The page the visualizer's frame shows: the graph source drawn by the served Mermaid build.
std::string workflowPage(const std::string& graphSource, const std::string& scale);
