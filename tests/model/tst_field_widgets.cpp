// The widgets of one field on a page's data: an edit of one widget reaches
// the others of its field (same kind and name, read as widgets of one
// field, or radio buttons) and no other object; the field's part goes over,
// each widget's own part stays; buttons turn on and off by their on-state;
// each widget changed is recorded as it was for the edit's undo step.

#include "PageModel.h"

#include <QtTest>

namespace {

using P = pdf_field_prop_t;

PdfShape widget(int kind, const QString& name, bool shared, const QString& onState = QString(), bool checked = false)
{
    PdfShape s(PdfShape::TextField, Qt::black, QString(), QRectF(0, 0, 50, 20));
    P p;
    p.reset();
    p.kind = kind;
    p.name = name;
    p.sharesField = shared;
    p.exportValue = onState;
    p.checked = checked;
    p.fillColor = Qt::white;
    s.props = p;
    s.interactive = true;
    return s;
}

} // namespace

class TestFieldWidgets : public QObject {
    Q_OBJECT
private slots:
    // A text field's value, flags, length, alignment, tool tip and actions
    // reach its other widget; colour and font stay each widget's own; a
    // widget of another name, a lone field of the same name and a widget of
    // another kind are left alone.
    void fieldPartReachesTheOtherWidgets()
    {
        PageModel page(612, 792);
        const QString edited = page.appendObject(widget(P::KindTextField, "txt", true));
        page.appendObject(widget(P::KindTextField, "txt", true));
        page.appendObject(widget(P::KindTextField, "other", true));
        page.appendObject(widget(P::KindTextField, "txt", false));
        page.appendObject(widget(P::KindComboBox, "txt", true));
        const P before = *page.shapes[0].props;
        P after = before;
        after.value = "Bob";
        after.fieldFlags |= P::FlagMultiline;
        after.maxLength = 12;
        after.alignment = 2;
        after.tooltip = "Your name";
        pdf_action_t focus;
        focus.kind = "URI";
        focus.trigger = "Fo";
        after.actions = {focus};
        after.fillColor = Qt::red;
        after.fontSize = 18;
        page.shapes[0].props = after;

        page_undo_t step;
        const QVector<QRectF> changed = page.takeFieldEdit(before, after, edited, &step);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(step.size(), 1);
        QCOMPARE(step.indices[0], 1);
        QCOMPARE(step.shapes[0].props->value, before.value);
        const P& other = *page.shapes[1].props;
        QCOMPARE(other.value, QStringLiteral("Bob"));
        QCOMPARE(other.fieldFlags, after.fieldFlags);
        QCOMPARE(other.maxLength, 12);
        QCOMPARE(other.alignment, 2);
        QCOMPARE(other.tooltip, QStringLiteral("Your name"));
        QCOMPARE(other.actions.size(), 1);
        QCOMPARE(other.fillColor, QColor(Qt::white));
        QCOMPARE(other.fontSize, before.fontSize);
        for (int i = 2; i < 5; ++i)
            QCOMPARE(page.shapes[i].props->value, before.value);
        // Nothing more to follow: a second pass changes nothing.
        QVERIFY(page.takeFieldEdit(before, after, edited, nullptr).isEmpty());
    }

    // Buttons of one field turned on or off in one widget: the state each
    // other widget ends in.
    void buttonsFollowTheirOnState_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("flags");
        QTest::addColumn<bool>("turnedOn");      // the edited widget (state "A") turned on, else off
        QTest::addColumn<QString>("otherState");
        QTest::addColumn<bool>("otherWasOn");
        QTest::addColumn<bool>("otherIsOn");
        const int box = P::KindCheckBox, radio = P::KindRadioButton, unison = P::FlagRadio | P::FlagRadiosInUnison;
        QTest::newRow("check box on, same state") << box << 0 << true << "A" << false << true;
        QTest::newRow("check box on, other state") << box << 0 << true << "B" << true << false;
        QTest::newRow("check box off, same state") << box << 0 << false << "A" << true << false;
        QTest::newRow("check box off, other state") << box << 0 << false << "B" << false << false;
        QTest::newRow("radio on, other state") << radio << int(P::FlagRadio) << true << "B" << true << false;
        QTest::newRow("radio on, same state") << radio << int(P::FlagRadio) << true << "A" << true << false;
        QTest::newRow("radio on, same state, in unison") << radio << unison << true << "A" << false << true;
        QTest::newRow("radio off, other state") << radio << int(P::FlagRadio) << false << "B" << false << false;
    }
    void buttonsFollowTheirOnState()
    {
        QFETCH(int, kind);
        QFETCH(int, flags);
        QFETCH(bool, turnedOn);
        QFETCH(QString, otherState);
        QFETCH(bool, otherWasOn);
        QFETCH(bool, otherIsOn);
        // Radio buttons form one field by name alone.
        const bool shared = kind == P::KindCheckBox;
        PageModel page(612, 792);
        PdfShape mine = widget(kind, "choice", shared, "A", !turnedOn);
        mine.props->fieldFlags = flags;
        PdfShape other = widget(kind, "choice", shared, otherState, otherWasOn);
        other.props->fieldFlags = flags;
        const QString edited = page.appendObject(mine);
        page.appendObject(other);
        const P before = *mine.props;
        P after = before;
        after.checked = turnedOn;
        page.shapes[0].props = after;
        page_undo_t step;
        page.takeFieldEdit(before, after, edited, &step);
        QCOMPARE(page.shapes[1].props->checked, otherIsOn);
        QCOMPARE(step.size(), otherIsOn == otherWasOn ? 0 : 1);
    }
};

QTEST_GUILESS_MAIN(TestFieldWidgets)
#include "tst_field_widgets.moc"
