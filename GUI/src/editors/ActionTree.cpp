/*
 * Shows a list of actions as a two-level tree, triggers above and their actions below, and keeps
 * tree and list in step as actions are added, edited or deleted. Each action row carries a copy of
 * its record under Qt::UserRole, and the record's index, not its position, ties the row to the
 * list. Adding rebuilds the tree through fill, while editing and deleting touch just the rows
 * concerned. The dialog is run through a function passed in by the caller.
 */
#include "ActionTree.h"

#include "EditActionForm.h"

#include <QTreeWidget>
#include <QTreeWidgetItem>

namespace ActionTree {

namespace {

// Serves both tables, so kind holds a trigger code in the second one. An entry's position is also
// its number for kindForEntry and triggerForEntry, so reordering a table changes what those
// return.
struct KindEntry {
    const char* kind;
    const char* text;
};
// In the order of the "Action" lists of both dialogs.
const KindEntry kinds[] = {
    {"GoTo", "Goto a Page View"},   {"Launch", "Open/execute a File"}, {"URI", "Open a web link"},
    {"ResetForm", "Reset form"},    {"Hide", "Show/Hide fields"},      {"SubmitForm", "Submit a form"},
    {"JavaScript", "Run a JavaScript"},
};
// In the order of the "Trigger" lists.
const KindEntry triggers[] = {
    {"A", "Mouse Up"},   {"D", "Mouse Down"},        {"E", "Mouse Enter"},
    {"X", "Mouse Exit"}, {"Fo", "On Receive Focus"}, {"Bl", "On Lose Focus"},
};

QString textOf(const KindEntry* table, int count, const QString& key)
{
    for (int i = 0; i < count; ++i)
        if (key == QLatin1String(table[i].kind))
            return QString::fromLatin1(table[i].text);
    return QString();
}

int findByIndex(const QVector<pdf_action_t>& actions, int index)
{
    for (int i = 0; i < actions.size(); ++i)
        if (actions[i].index == index)
            return i;
    return -1;
}

// Gives a default record for a row that carries none, so callers check holdsAction first.
pdf_action_t actionOf(const QTreeWidgetItem* row)
{
    return row->data(0, Qt::UserRole).value<pdf_action_t>();
}

} // namespace

int execEditor(EditActionForm& editor)
{
    return editor.exec();
}

pdf_action_t newAction(const QString& kind, const QString& trigger)
{
    // The -1 index marks an action not yet in a list; addAction gives it a real one once the
    // dialog is accepted.
    pdf_action_t a;
    a.index = -1;
    a.page = -1;
    a.nextActionObject = -1;
    a.kind = kind;
    a.trigger = trigger;
    return a;
}

QString kindText(const QString& kind)
{
    return textOf(kinds, int(std::size(kinds)), kind);
}

QString triggerText(const QString& trigger)
{
    return textOf(triggers, int(std::size(triggers)), trigger);
}

QString kindForEntry(int entry)
{
    // A number outside the table, such as -1, gives a null string.
    return entry >= 0 && entry < int(std::size(kinds)) ? QString::fromLatin1(kinds[entry].kind) : QString();
}

QString triggerForEntry(int entry)
{
    return entry >= 0 && entry < int(std::size(triggers)) ? QString::fromLatin1(triggers[entry].kind) : QString();
}

int nextIndex(const QVector<pdf_action_t>& actions)
{
    // Starting at 0 makes the first index of an empty list 1 and passes over records still at -1.
    // Indexes 2 and 5 give 6; gaps are not filled.
    int largest = 0;
    for (const pdf_action_t& a : actions)
        largest = qMax(largest, a.index);
    return largest + 1;
}

void fill(QTreeWidget* tree, const QVector<pdf_action_t>& actions)
{
    qRegisterMetaType<pdf_action_t>("pdf_action_t");
    for (const pdf_action_t& a : actions) {
        const QString rowText = triggerText(a.trigger);
        // An action whose trigger is not in the table gets no row but stays in the list.
        if (rowText.isEmpty())
            continue;
        QTreeWidgetItem* triggerRow = nullptr;
        // Trigger rows are matched by their shown text, so actions with one trigger share a row.
        // Rows already in the tree are kept, which is why addAction clears it first.
        for (int i = 0; i < tree->topLevelItemCount() && !triggerRow; ++i)
            if (tree->topLevelItem(i)->text(0) == rowText)
                triggerRow = tree->topLevelItem(i);
        if (!triggerRow)
            triggerRow = new QTreeWidgetItem(tree, QStringList(rowText));
        auto* row = new QTreeWidgetItem(triggerRow, QStringList(kindText(a.kind)));
        row->setData(0, Qt::UserRole, QVariant::fromValue(a));
    }
}

bool holdsAction(const QTreeWidgetItem* row)
{
    // A trigger row has nothing stored under Qt::UserRole, so the type comparison tells the two
    // levels apart.
    return row && row->data(0, Qt::UserRole).metaType() == QMetaType::fromType<pdf_action_t>();
}

bool addAction(QTreeWidget* tree, QVector<pdf_action_t>& actions, const pdf_action_t& fresh,
               const QVector<QString>& fieldNames, const EditorRun& run)
{
    EditActionForm editor(nullptr);
    editor.setFieldNames(fieldNames);
    editor.setAction(fresh);
    if (run(editor) != QDialog::Accepted)
        return false;
    pdf_action_t added = editor.action();
    // Must come before fill, because the rows copy the record and are later matched by this index.
    added.index = nextIndex(actions);
    actions.append(added);
    // Deletes every row, so item pointers held from before the call are no longer valid.
    tree->clear();
    fill(tree, actions);
    return true;
}

bool editRow(QTreeWidgetItem* row, QVector<pdf_action_t>& actions, const QVector<QString>& fieldNames,
             const EditorRun& run)
{
    if (!holdsAction(row))
        return false;
    EditActionForm editor(nullptr);
    editor.setFieldNames(fieldNames);
    editor.setAction(actionOf(row));
    if (run(editor) != QDialog::Accepted)
        return false;
    const pdf_action_t edited = editor.action();
    // The row's copy and the list entry both have to change, or the next edit would start from old
    // values.
    row->setData(0, Qt::UserRole, QVariant::fromValue(edited));
    const int at = findByIndex(actions, edited.index);
    if (at >= 0)
        actions[at] = edited;
    return true;
}

void deleteRow(QTreeWidgetItem* row, QVector<pdf_action_t>& actions)
{
    if (!row)
        return;
    // A trigger row stands for every action shown under it: deleting the row
    // deletes them, so nothing hidden is saved with the record.
    QList<QTreeWidgetItem*> shown;
    if (holdsAction(row))
        shown.append(row);
    for (int i = 0; i < row->childCount(); ++i)
        if (holdsAction(row->child(i)))
            shown.append(row->child(i));
    for (QTreeWidgetItem* r : shown) {
        // Looked up afresh for each row, since a removal shifts later entries: with indexes 4, 5,
        // 6, removing 4 moves 5 to position 0.
        const int at = findByIndex(actions, actionOf(r).index);
        if (at >= 0)
            actions.remove(at);
    }
    // Read before the delete, which also frees the row's children. A trigger row left with no
    // actions goes too; for a top-level row the parent is null.
    QTreeWidgetItem* parent = row->parent();
    delete row;
    if (parent && parent->childCount() == 0)
        delete parent;
}

} // namespace ActionTree
