/*
 * Data-driven QtTest cases pin the connection page's rules in ConnectionRules, MulticastGroup and
 * ToolTipText. Each _data slot builds a table of rows, and its matching slot fetches the columns
 * by name and compares the function results against them. The group rows tie three functions
 * together, so ValidateIP, the canonical form and groupText must agree on every input. The close
 * rows feed a fixed opened state of port 29179 and hop index 2 into closePlan. They check whether
 * the socket must reopen and what text is stored.
 */
#include "net/MulticastGroup.h"
#include "platform/ToolTipText.h"
#include "ui/settings/ConnectionRules.h"

#include <QTest>
#include <QTextDocumentFragment>

using namespace ConnectionRules;

// The connection page's rules: what a port and a group must look like, the key filters,
// which field the close check names, and what a close does with the connection.
class TestConnectionRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A group is valid only as four fields of one to three decimal digits, the first 224 to
    // 239, each at most 255; it is stored in plain decimal.
    void group_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stored"); // empty: refused
        QTest::newRow("lowest") << "224.0.0.0"
                                << "224.0.0.0";
        QTest::newRow("highest") << "239.255.255.255"
                                 << "239.255.255.255";
        QTest::newRow("leading zeros are decimal, not octal") << "224.010.0.01"
                                                              << "224.10.0.1";
        QTest::newRow("three zeros") << "224.000.000.000"
                                     << "224.0.0.0";
        // A leading zero in the first field counts as a fourth digit, so 0230 is refused even
        // though 230 would be in range.
        QTest::newRow("first field with a leading zero") << "0230.1.1.1"
                                                         << "";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("below the class-D range") << "223.1.1.1"
                                                 << "";
        QTest::newRow("above the class-D range") << "240.0.0.1"
                                                 << "";
        QTest::newRow("field above 255") << "224.0.0.256"
                                         << "";
        QTest::newRow("three fields") << "224.0.0"
                                      << "";
        QTest::newRow("five fields") << "224.0.0.0.0"
                                     << "";
        QTest::newRow("empty field") << "224..1.1"
                                     << "";
        QTest::newRow("empty last field") << "224.1.1."
                                          << "";
        QTest::newRow("four digits") << "224.1000.0.1"
                                     << "";
        // Blanks are never trimmed, so one space at either end or inside a field makes the whole
        // text invalid.
        QTest::newRow("leading blank") << " 224.0.0.1"
                                       << "";
        QTest::newRow("trailing blank") << "224.0.0.1 "
                                        << "";
        QTest::newRow("blank inside a field") << "224. 1.0.1"
                                              << "";
        // Only plain decimal digits count; a 0x prefix or a sign is refused rather than parsed.
        QTest::newRow("hexadecimal") << "224.0x1.0.1"
                                     << "";
        QTest::newRow("sign") << "224.+1.0.1"
                              << "";
        QTest::newRow("letters") << "abc.def.ghi.jkl"
                                 << "";
        QTest::newRow("a host name") << "localhost"
                                     << "";
    }
    void group()
    {
        QFETCH(QString, text);
        QFETCH(QString, stored);
        // The stored column drives all three checks: an empty value means ValidateIP must return
        // false and canonical must yield no value, which value_or turns into an empty string.
        QCOMPARE(ValidateIP(text), !stored.isEmpty());
        QCOMPARE(MulticastGroup::canonical(text).value_or(QString()), stored);
        QCOMPARE(groupText(text), stored.isEmpty() ? text : stored);
    }

    // The port: the number the field begins with, 1025 to 64512; stored as that number.
    void port_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("stored");
        // The port is read from its leading digits only, so validity and stored text part ways:
        // 99999 is stored but invalid, and "30 000" stops at the blank, giving 30.
        QTest::newRow("lowest") << "1025" << true << "1025";
        QTest::newRow("highest") << "64512" << true << "64512";
        QTest::newRow("default") << "29179" << true << "29179";
        QTest::newRow("1024") << "1024" << false << "1024";
        QTest::newRow("80") << "80" << false << "80";
        QTest::newRow("64513") << "64513" << false << "64513";
        QTest::newRow("99999") << "99999" << false << "99999";
        // With no leading digits the stored text is 0, which is below 1025 and so invalid.
        QTest::newRow("empty") << "" << false << "0";
        QTest::newRow("leading zero") << "01025" << true << "1025";
        QTest::newRow("no digits") << "abc" << false << "0";
        // A leading blank is skipped before the number, unlike the group, where any blank is
        // refused.
        QTest::newRow("leading blank") << " 30000" << true << "30000";
        QTest::newRow("blank inside") << "30 000" << false << "30";
        // A minus sign is kept in the stored number, -1025, and the negative value is out of
        // range.
        QTest::newRow("minus") << "-1025" << false << "-1025";
    }
    void port()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(QString, stored);
        // portValid and portText are checked separately because a refused port still yields stored
        // text, e.g. 64513 stays 64513.
        QCOMPARE(portValid(text), valid);
        QCOMPARE(portText(text), stored);
    }

    // The group is checked before the port; each problem has its message.
    void closeCheckNamesTheFirstProblem_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("port");
        QTest::addColumn<int>("problem");
        QTest::newRow("both valid") << "224.0.0.0"
                                    << "29179" << int(Problem::None);
        // With both fields bad, only Group is reported; the port's problem appears once the group
        // is put right, as the next row checks.
        QTest::newRow("both invalid: the group") << "224..0"
                                                 << "80" << int(Problem::Group);
        QTest::newRow("group put right: the port") << "224.0.0.0"
                                                   << "80" << int(Problem::Port);
        // An empty port field is a Port problem, in line with portValid refusing empty text.
        QTest::newRow("empty port") << "239.1.2.3"
                                    << "" << int(Problem::Port);
    }
    void closeCheckNamesTheFirstProblem()
    {
        QFETCH(QString, group);
        QFETCH(QString, port);
        QFETCH(int, problem);
        // The problem column holds int, so closeCheck's result is cast to int before comparing.
        QCOMPARE(int(closeCheck(group, port)), problem);
    }

    void messages()
    {
        // The messages are checked word for word, so any change to wording, spacing or the quoted
        // ranges must be made here too.
        QCOMPARE(message(Problem::Group),
                 QStringLiteral("Bitte überprüfen Sie die eingegebene IP- Adresse. Die Multicast IP-Adresse muss im "
                                "Bereich von 224.0.0.0 bis 239.255.255.255 liegen."));
        // Names the range that is really accepted, not a system's rule.
        QCOMPARE(message(Problem::Port),
                 QStringLiteral("Bitte geben Sie einen Port an. Der Port muss im Bereich von 1025 bis 64512 liegen."));
        // Problem::None maps to an empty message.
        QVERIFY(message(Problem::None).isEmpty());
    }

    // Digits, backspace, tab and the left and right arrows pass; "." only in the group.
    void keyFilter_data()
    {
        // Each row gives a key code and the text that key's event would carry, plus the expected
        // result for each field; control keys carry control characters such as \b or \x1b, and
        // keys with no text carry an empty string.
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("port");
        QTest::addColumn<bool>("group");
        QTest::newRow("0") << int(Qt::Key_0) << "0" << true << true;
        QTest::newRow("9") << int(Qt::Key_9) << "9" << true << true;
        // The period is the only row where the two filters differ.
        QTest::newRow(".") << int(Qt::Key_Period) << "." << false << true;
        QTest::newRow("letter") << int(Qt::Key_A) << "a" << false << false;
        QTest::newRow("minus") << int(Qt::Key_Minus) << "-" << false << false;
        QTest::newRow("blank") << int(Qt::Key_Space) << " " << false << false;
        QTest::newRow("backspace") << int(Qt::Key_Backspace) << "\b" << true << true;
        QTest::newRow("tab") << int(Qt::Key_Tab) << "\t" << true << true;
        QTest::newRow("back tab") << int(Qt::Key_Backtab) << "" << true << true;
        QTest::newRow("left") << int(Qt::Key_Left) << "" << true << true;
        QTest::newRow("right") << int(Qt::Key_Right) << "" << true << true;
        // Escape passes both filters, while forward delete, up, down, Return and Enter are refused
        // in both.
        QTest::newRow("escape") << int(Qt::Key_Escape) << "\x1b" << true << true;
        QTest::newRow("forward delete") << int(Qt::Key_Delete) << "\x7f" << false << false;
        QTest::newRow("up") << int(Qt::Key_Up) << "" << false << false;
        QTest::newRow("down") << int(Qt::Key_Down) << "" << false << false;
        QTest::newRow("return") << int(Qt::Key_Return) << "\r" << false << false;
        QTest::newRow("enter") << int(Qt::Key_Enter) << "\r" << false << false;
        // Ctrl+V is given as key V with the control character as text, and both fields refuse it.
        QTest::newRow("ctrl+v") << int(Qt::Key_V) << "\x16" << false << false;
    }
    void keyFilter()
    {
        QFETCH(int, key);
        QFETCH(QString, text);
        QFETCH(bool, port);
        QFETCH(bool, group);
        // The same key and text are tried against both fields, so one row fixes the filter for
        // each.
        QCOMPARE(keyAccepted(Field::Port, key, text), port);
        QCOMPARE(keyAccepted(Field::Group, key, text), group);
    }

    // What a close does with the connection: reopen only on a change; then all three stored.
    void closePlan_data()
    {
        // storedGroup is the group the socket was opened with, portField and groupField are the
        // texts in the fields, and the last three columns are the expected plan.
        QTest::addColumn<QString>("storedGroup");
        QTest::addColumn<QString>("portField");
        QTest::addColumn<QString>("groupField");
        QTest::addColumn<int>("hops");
        QTest::addColumn<bool>("reopen");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("group");
        // The socket was set up with port 29179 and hop index 2.
        QTest::newRow("nothing changed") << "224.0.0.0"
                                         << "29179"
                                         << "224.0.0.0" << 2 << false << "29179"
                                         << "224.0.0.0";
        // Changing the port or the group sets reopenSocket, and the new value is stored.
        QTest::newRow("port") << "224.0.0.0"
                              << "30123"
                              << "224.0.0.0" << 2 << true << "30123"
                              << "224.0.0.0";
        // The port field is compared after reading its number, so 029179 equals the open port
        // 29179 and no reopen happens, yet the stored text drops the zero.
        QTest::newRow("same port with a leading zero") << "224.0.0.0"
                                                       << "029179"
                                                       << "224.0.0.0" << 2 << false << "29179"
                                                       << "224.0.0.0";
        QTest::newRow("group") << "224.0.0.0"
                               << "29179"
                               << "239.1.2.3" << 2 << true << "29179"
                               << "239.1.2.3";
        QTest::newRow("same group with leading zeros") << "224.0.0.1"
                                                       << "29179"
                                                       << "224.000.0.001" << 2 << false << "29179"
                                                       << "224.0.0.1";
        QTest::newRow("stored group with leading zeros is stored in decimal") << "224.010.0.1"
                                                                              << "29179"
                                                                              << "224.010.0.1" << 2 << true << "29179"
                                                                              << "224.10.0.1";
        // A changed hop index alone also reopens, here 2 to 5.
        QTest::newRow("hop limit only: port and group stored as they stand") << "224.0.0.0"
                                                                             << "029179"
                                                                             << "224.0.0.0" << 5 << true << "29179"
                                                                             << "224.0.0.0";
    }
    void closePlan()
    {
        QFETCH(QString, storedGroup);
        QFETCH(QString, portField);
        QFETCH(QString, groupField);
        QFETCH(int, hops);
        QFETCH(bool, reopen);
        QFETCH(QString, port);
        QFETCH(QString, group);
        // The first argument is the state the socket was set up with: port 29179, the row's stored
        // group and hop index 2.
        const ClosePlan plan = ConnectionRules::closePlan({29179, storedGroup, 2}, portField, groupField, hops);
        QCOMPARE(plan.reopenSocket, reopen);
        QCOMPARE(plan.portText, port);
        QCOMPARE(plan.groupText, group);
        // In every row the plan carries the hop value it was given, unchanged.
        QCOMPARE(plan.routerHops, hops);
    }

    // Stored values outside a control's range are shown at the nearest end.
    void shownValues()
    {
        // Minutes below 1 show as 1 and above 10 as 10, e.g. 35791 shows 10; the hop index is
        // clamped to 0 through 5.
        QCOMPARE(shownSendMinutes(0), 1);
        QCOMPARE(shownSendMinutes(-5), 1);
        QCOMPARE(shownSendMinutes(7), 7);
        QCOMPARE(shownSendMinutes(35791), 10);
        QCOMPARE(shownRouterHops(-1), 0);
        QCOMPARE(shownRouterHops(3), 3);
        QCOMPARE(shownRouterHops(9), 5);
        // Only exactly 1 takes the singular form.
        QCOMPARE(minuteText(1), QStringLiteral("Minute."));
        QCOMPARE(minuteText(2), QStringLiteral("Minuten."));
        QCOMPARE(minuteText(10), QStringLiteral("Minuten."));
        // Six names, one for each hop index from 0 to 5, the range shownRouterHops clamps to.
        QCOMPARE(MulticastGroup::hopChoiceNames(), (QStringList{"Selber Host", "Selbes Subnetz", "Selbe Site",
                                                                "Selbe Region", "Selber Continent", "Unbeschränkt"}));
    }

    // A wrapped tooltip is rich text (so it breaks into lines) and shows the text as written.
    void wrappedToolTip()
    {
        // The text holds <, >, & and quotes, so the round trip proves they are escaped rather than
        // read as markup.
        const QString plain = QStringLiteral("Ports <1025> & \"mehr\" werden nicht genutzt.");
        const QString tip = ToolTipText::wrapped(plain);
        // Qt::mightBeRichText is Qt's own guess, so the wrapped result must look like HTML to it.
        QVERIFY(Qt::mightBeRichText(tip));
        QCOMPARE(QTextDocumentFragment::fromHtml(tip).toPlainText(), plain);
        // Empty input gives an empty tip, not an empty HTML wrapper.
        QVERIFY(ToolTipText::wrapped(QString()).isEmpty());
    }
};

// QTEST_MAIN creates the application object and runs the slots; the moc include is needed because
// the Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(TestConnectionRules)
#include "tst_connectionrules.moc"
