/*
 * Checks the general settings pane from both ends: what the user clicks must reach the model and
 * the stored defaults, and what changes there must show in the widgets. The shortcut list is
 * compared with fixed texts and then looked up among the labels the view draws. The last test
 * leaves the pane aside and tries the binding between a stored bool and a check box. Each test
 * builds an AppFixture first, because the views and the binding are made from its model and
 * defaults.
 */
#include "AppFixture.h"
#include "Panes/PaneBinding.h"
#include "Settings/GeneralSettingsModel.h"
#include "Settings/GeneralSettingsView.h"
#include "SettingsFixture.h"
#include "TestRegistry.h"
#include "Widgets/SegmentedControl.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QTest>

using namespace Pelorin;
using namespace Qt::StringLiterals;

class tst_GeneralSettings : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void appearanceIsBoundBothWays()
    {
        Test::AppFixture f;
        QList<Appearance> applied;
        GeneralSettingsView view(*f.model);
        view.resize(640, 560);
        view.show();
        SegmentedControl *control = view.appearanceControl();
        QCOMPARE(control->options(), QStringList({ u"System"_s, u"Light"_s, u"Dark"_s }));
        QCOMPARE(control->currentIndex(), 0); // first launch: System

        // Clicks the third segment's own button, so the change takes the user's path and not a
        // setter. The model and the stored string "dark" must both follow at once.
        control->findChildren<QAbstractButton *>().at(2)->click();
        QCOMPARE(f.model->appearance(), Appearance::Dark);
        QCOMPARE(f.defaults->get(AppSettings::appearance), u"dark"_s);

        // A change made elsewhere (the menu) shows at once.
        f.model->setAppearance(Appearance::Light);
        QCOMPARE(control->currentIndex(), 1);
        Test::saveShotBothSchemes(view, u"general-pane"_s);

        // A new view after a restart shows the stored choice.
        f.model->setAppearance(Appearance::Dark);
        // Only the view is new; the model is the same one. Index 2 therefore shows that a view
        // reads the current choice when it is built, not just on a change.
        GeneralSettingsView again(*f.model);
        QCOMPARE(again.appearanceControl()->currentIndex(), 2);
    }

    void texts()
    {
        Test::AppFixture f;
        GeneralSettingsView view(*f.model);
        QCOMPARE(view.findChild<QLabel *>(u"appearanceNote"_s)->text(),
            u"Light, dark, or follow your system. Saved on this computer."_s);
        QStringList rows;
        for (const auto &shortcut : GeneralSettingsModel::shortcuts())
            rows.append(shortcut.label + u" = " + shortcut.keys);
        // The lists are compared in order, so moving a shortcut fails here just as a changed text
        // does.
        QCOMPARE(rows,
            QStringList({ u"Command palette = Ctrl+K"_s, u"Ask the Pelorin agent = Ctrl+J"_s,
                u"Go to a section = Ctrl+1 \u2013 Ctrl+9"_s, u"Refresh the current page = Ctrl+R"_s,
                u"New app, project or workflow = Ctrl+N"_s, u"Notification history = Ctrl+Shift+N"_s,
                u"Restart the runner = Ctrl+Alt+R"_s, u"Settings = Ctrl+,"_s }));
        for (const auto &shortcut : GeneralSettingsModel::shortcuts()) {
            QLabel *keys = nullptr;
            // Keeps the last label whose text equals the keys exactly. If none does, the pointer
            // stays null and the failure message names the missing keys.
            for (auto *label : view.findChildren<QLabel *>())
                keys = label->text() == shortcut.keys ? label : keys;
            QVERIFY2(keys, qPrintable(shortcut.keys));
            // Digits of equal widths.
            const QFontMetricsF metrics(keys->font());
            for (char16_t digit = u'1'; digit <= u'9'; ++digit)
                QCOMPARE(metrics.horizontalAdvance(digit), metrics.horizontalAdvance(u'0'));
        }
    }

    // A store key bound to a check box: the box shows the stored value, writes the user's click and
    // follows a change made elsewhere; the binding ends with the box.
    void settingBindsToACheckBox()
    {
        Test::AppFixture f;
        // Nothing is stored under this key yet, so the default true applies and the box starts
        // checked; one click then stores false.
        const Setting<bool> setting { "test.flag", true };
        // bindTo returns the box it was given, so it can be created and bound in one expression.
        // The box has no parent, which leaves deleting it to the test.
        auto *box = bindTo(new QCheckBox, PaneValue<bool>::setting(*f.defaults, setting));
        QVERIFY(box->isChecked());
        box->click();
        QCOMPARE(f.defaults->get(setting), false);
        f.defaults->set(setting, true);
        QVERIFY(box->isChecked());
        delete box;
        f.defaults->set(setting, false); // no binding left to call
    }
};

PELORIN_TEST(tst_GeneralSettings)
#include "tst_GeneralSettings.moc"
