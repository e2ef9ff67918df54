/*
 * Holds a tree of nodes owned by nodes_, with parent, children and roots_ linked by raw pointers
 * and byId_ giving the numeric id the browser uses for each node. Setters change a node and mark
 * the control for redrawing, and expansion changes fire onExpand or onCollapse. render emits
 * nested lists in which only expanded branches have their children drawn, and dispatch maps click,
 * nav and tick events back to nodes by id. Nodes live until clear, which leaves every outstanding
 * node pointer dangling.
 */
#include "platform/web/treeview.h"

#include <string>

namespace web {

void TreeNode::setText(std::string t) {
  // An unchanged value returns early so the control is not redrawn for nothing.
  if (text_ == t) return;
  text_ = std::move(t);
  tree_->invalidate();
}

void TreeNode::setChecked(bool c) {
  if (checked_ == c) return;
  checked_ = c;
  tree_->invalidate();
}

void TreeNode::setExpanded(bool e) {
  if (expanded_ == e) return;
  expanded_ = e;
  tree_->invalidate();
  // The handler is picked by the new state and runs after the redraw is requested, so it sees the
  // node already changed.
  auto& handler = e ? tree_->onExpand : tree_->onCollapse;
  if (handler) handler(*this);
}

TreeView::TreeView(Container* parent, std::string name) : Control(parent, std::move(name)) {}

TreeNode& TreeView::add(TreeNode* parent, std::string text, int64_t tag) {
  // The node's address stays the same when its unique_ptr moves into nodes_, so the raw pointers
  // stored in the parent, roots_ and byId_ stay valid.
  auto n = std::make_unique<TreeNode>();
  n->tree_ = this;
  n->parent_ = parent;
  n->text_ = std::move(text);
  n->tag = tag;
  // Ids start at 1 and only grow; clear does not reset nextId_, so an id is never handed out twice
  // in one tree.
  n->id_ = ++nextId_;
  // A child of a root gets level 1, its child level 2, and so on.
  n->level_ = parent ? parent->level_ + 1 : 0;
  TreeNode& ref = *n;
  (parent ? parent->children_ : roots_).push_back(&ref);
  byId_[ref.id_] = &ref;
  nodes_.push_back(std::move(n));
  invalidate();
  return ref;
}

// After this every TreeNode pointer or reference taken earlier dangles; selected_ is reset so the
// tree itself keeps none.
void TreeView::clear() {
  roots_.clear();
  byId_.clear();
  nodes_.clear();
  selected_ = nullptr;
  invalidate();
}

// Id 0 and any id not issued return nullptr, which dispatch relies on for missing parameters.
TreeNode* TreeView::nodeById(int id) const {
  auto it = byId_.find(id);
  return it == byId_.end() ? nullptr : it->second;
}

void TreeView::walkFrom(const std::vector<TreeNode*>& level, const std::function<void(TreeNode&)>& fn) const {
  // An explicit stack: the order is that of a recursive walk, without depending on the depth.
  std::vector<std::pair<const std::vector<TreeNode*>*, size_t>> stack{{&level, 0}};
  while (!stack.empty()) {
    // The reference into stack.back() is used before push_back, which may reallocate the stack.
    auto& [list, i] = stack.back();
    if (i == list->size()) {
      stack.pop_back();
      continue;
    }
    TreeNode* n = (*list)[i++];
    fn(*n);
    // Children follow their parent before its next sibling, collapsed or not: roots A (with A1 and
    // A2) and B are visited A, A1, A2, B.
    if (!n->children_.empty()) stack.push_back({&n->children_, 0});
  }
}

void TreeView::walk(const std::function<void(TreeNode&)>& fn) const { walkFrom(roots_, fn); }

std::vector<TreeNode*> TreeView::checkedNodes() const {
  std::vector<TreeNode*> out;
  walk([&](TreeNode& n) {
    if (n.checked_) out.push_back(&n);
  });
  return out;
}

void TreeView::select(TreeNode* node) {
  // A node of another tree is ignored, leaving the selection as it was.
  if (node && &node->tree() != this) return;
  // Each ancestor is expanded from the parent upwards, firing onExpand for those that were
  // collapsed.
  for (TreeNode* p = node ? node->parent_ : nullptr; p; p = p->parent_) p->setExpanded(true);
  if (node && autoExpand && node->hasChildren()) node->setExpanded(true);
  // Reselecting the current node still expands its path, but neither redraws nor fires onChange;
  // selecting nullptr clears the selection without onChange.
  if (selected_ == node) return;
  selected_ = node;
  invalidate();
  if (node && onChange) onChange(*node);
}

void TreeView::fullExpand() {
  walk([](TreeNode& n) {
    // Leaves are skipped so they never carry the expanded flag.
    if (n.hasChildren()) n.setExpanded(true);
  });
}

void TreeView::fullCollapse() {
  walk([](TreeNode& n) { n.setExpanded(false); });
}

void TreeView::setTitle(std::string t) {
  if (title_ == t) return;
  title_ = std::move(t);
  invalidate();
}

std::string TreeView::wantedEvents() const {
  std::string ev = Control::wantedEvents();
  // When no onClick handler is set, "click" is added, preceded by a space only if other events are
  // already listed.
  if (!onClick) ev += ev.empty() ? "click" : " click";
  return ev;
}

void TreeView::renderNode(Html& h, const TreeNode& n) const {
  // data-row carries the node id that click and tick events send back as _row.
  h.open("li").attr("data-row", n.id_).attrIf(selected_ == &n, "class", "z-tree-sel").start();
  h.open("div").attr("class", "z-tree-node").start();
  // Only nodes with children get a toggle with data-nav; a leaf gets an empty placeholder span
  // that keeps the texts aligned.
  if (n.hasChildren())
    h.open("span").attr("class", "z-tree-tog").attr("data-nav", n.id_).start().text(n.expanded_ ? "\u25BE" : "\u25B8").end("span");
  else
    h.open("span").attr("class", "z-tree-tog z-tree-leaf").start().end("span");
  if (checkBoxes) {
    // The box is disabled when the whole control is, so ticks cannot arrive from a disabled tree.
    h.open("input").attr("type", "checkbox").attr("class", "z-tick").flag("checked", n.checked_).flag("disabled", !enabled());
    h.start();
  }
  h.open("span").attr("class", "z-tree-text").start().text(n.text_).end("span");
  h.end("div");
  // Children of collapsed nodes are not written at all, so the output grows only with the visible
  // part of the tree.
  if (n.expanded_ && n.hasChildren()) {
    h.open("ul").start();
    for (const TreeNode* c : n.children_) renderNode(h, *c);
    h.end("ul");
  }
  h.end("li");
}

void TreeView::render(Html& h) const {
  openTag(h, "div", "z-tree");
  h.start();
  if (!title_.empty()) h.open("div").attr("class", "z-tree-title").start().text(title_).end("div");
  h.open("ul").attr("class", "z-tree-root").start();
  for (const TreeNode* n : roots_) renderNode(h, *n);
  h.end("ul");
  h.end("div");
}

void TreeView::dispatch(const Event& ev) {
  if (ev.type == "click" || ev.type == "nav" || ev.type == "tick") {
    // nav events name the node in _nav, click and tick events in _row; a missing value gives 0 and
    // so nullptr.
    TreeNode* n = nodeById(ev.intParam(ev.type == "nav" ? "_nav" : "_row", 0));
    if (ev.type == "click") {
      if (n) select(n);
      // onClick fires even when the click named no known node.
      fire(onClick);
    } else if (n && ev.type == "nav" && n->hasChildren()) {
      // nav toggles only nodes that have children.
      n->setExpanded(!n->expanded_);
    } else if (n && checkBoxes) {
      // The browser already shows the new tick: the tree is not sent back for it.
      bool on = ev.boolParam("_on");
      // onCheck fires only when the tick actually changes the stored state.
      if (n->checked_ != on) {
        n->checked_ = on;
        if (onCheck) onCheck(*n);
      }
    }
    return;
  }
  Control::dispatch(ev);
}

}  // namespace web
