// A tree of nodes with a text and an integer tag, optional check boxes on every node, a title,
// selection and expand/collapse events, and a depth-first walk that reads the ticks.
//
// Ticks are reported by the browser one at a time as they happen, so the server's state is the
// one the user sees without the whole tree being posted with every event; collapsed branches are
// not sent to the browser at all, which keeps trees of thousands of nodes quick.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/web/control.h"

namespace web {

class TreeView;

class TreeNode {
 public:
  const std::string& text() const { return text_; }
  void setText(std::string t);
  int64_t tag = 0;
  bool checked() const { return checked_; }
  void setChecked(bool c);
  bool expanded() const { return expanded_; }
  void setExpanded(bool e);   // fires the tree's expand / collapse handler when it changes
  // 0 for a root node.
  int level() const { return level_; }
  TreeNode* parent() const { return parent_; }
  const std::vector<TreeNode*>& children() const { return children_; }
  bool hasChildren() const { return !children_.empty(); }
  // Stable within the tree; how the browser names the node.
  int id() const { return id_; }
  TreeView& tree() const { return *tree_; }

 private:
  friend class TreeView;
  TreeView* tree_ = nullptr;
  TreeNode* parent_ = nullptr;
  std::vector<TreeNode*> children_;
  std::string text_;
  int id_ = 0, level_ = 0;
  bool checked_ = false, expanded_ = false;
};

class TreeView : public Control {
 public:
  TreeView(Container* parent, std::string name);

  // A node under `parent` (nullptr: a root node), after its last child.
  TreeNode& add(TreeNode* parent, std::string text, int64_t tag = 0);
  void clear();
  const std::vector<TreeNode*>& roots() const { return roots_; }
  int count() const { return static_cast<int>(nodes_.size()); }
  TreeNode* nodeById(int id) const;

  // Every node in the order the tree shows them (depth first, children in order).
  void walk(const std::function<void(TreeNode&)>& fn) const;
  std::vector<TreeNode*> checkedNodes() const;

  TreeNode* selected() const { return selected_; }
  // Selects the node (nullptr: none), expanding its ancestors so it can be seen; fires onChange
  // when the selection changes.
  void select(TreeNode* node);
  void fullExpand();
  void fullCollapse();

  const std::string& title() const { return title_; }
  void setTitle(std::string t);
  bool checkBoxes = true;
  // Selecting a node also expands it.
  bool autoExpand = false;

  Handler<void(TreeNode& node)> onChange;     // selection moved to the node
  Handler<void(TreeNode& node)> onExpand, onCollapse;
  Handler<void(TreeNode& node)> onCheck;      // the user ticked or unticked the node

  void render(Html& h) const override;
  void dispatch(const Event& ev) override;

 protected:
  std::string wantedEvents() const override;

 private:
  friend class TreeNode;
  void renderNode(Html& h, const TreeNode& n) const;
  void walkFrom(const std::vector<TreeNode*>& level, const std::function<void(TreeNode&)>& fn) const;

  std::vector<std::unique_ptr<TreeNode>> nodes_;
  std::unordered_map<int, TreeNode*> byId_;
  std::vector<TreeNode*> roots_;
  TreeNode* selected_ = nullptr;
  std::string title_;
  int nextId_ = 0;
};

}  // namespace web
