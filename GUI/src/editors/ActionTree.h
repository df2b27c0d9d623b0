#pragma once
// The action list shared by the bookmark and form-field properties dialogs:
// a tree with one top-level row per trigger, in the order the triggers first
// occur, and under it one row per action of that trigger. An action row keeps
// a copy of its action in the user role of column 0; trigger rows keep none.
//
// Actions are found again by their `index` (the first action of the list with
// the row's index), so rows and list stay matched across edits. GUI thread.

#include "PdfAction.h"

#include <QString>
#include <QVector>

#include <functional>

class EditActionForm;
class QTreeWidget;
class QTreeWidgetItem;

namespace ActionTree {

// How a dialog runs the action editor: the default runs exec(). Returns
// QDialog::Accepted or Rejected. Tests put their own run here.
using EditorRun = std::function<int(EditActionForm&)>;
int execEditor(EditActionForm& editor);

// A record before the editor fills it: index -1, page -1, no next action,
// every text empty and every other number 0.
pdf_action_t newAction(const QString& kind, const QString& trigger);

// The tree text of a kind ("Goto a Page View", ...); empty for an unknown one.
QString kindText(const QString& kind);
// The row text of a trigger ("Mouse Up", ...); empty for an unknown one.
QString triggerText(const QString& trigger);
// Kind of an added action by the index of the "Action" list, and trigger by
// the index of the "Trigger" list; empty outside the lists.
QString kindForEntry(int entry);
QString triggerForEntry(int entry);

// One more than the largest index of the list, and at least 1.
int nextIndex(const QVector<pdf_action_t>& actions);

// Adds the rows of every action (actions of an unknown trigger get none).
void fill(QTreeWidget* tree, const QVector<pdf_action_t>& actions);
// True when the row keeps an action record.
bool holdsAction(const QTreeWidgetItem* row);

// Runs the editor on a new action and, when it is accepted, appends it to
// the list with the next index and fills the tree again. True when added.
bool addAction(QTreeWidget* tree, QVector<pdf_action_t>& actions, const pdf_action_t& fresh,
               const QVector<QString>& fieldNames, const EditorRun& run);
// Runs the editor on a copy of the row's action and, when accepted, puts
// the copy into the row and in place of the list's action of that index.
// Nothing for a row without an action. True when changed.
bool editRow(QTreeWidgetItem* row, QVector<pdf_action_t>& actions, const QVector<QString>& fieldNames,
             const EditorRun& run);
// Deletes a row and, from the list, the actions it shows: its own for an
// action row, every action under it for a trigger row. A trigger row left
// without actions goes too.
void deleteRow(QTreeWidgetItem* row, QVector<pdf_action_t>& actions);

} // namespace ActionTree
