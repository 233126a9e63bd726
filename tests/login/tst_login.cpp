// Logging in and out with the two buttons, against a settings file on disk.

#include <QDir>
#include <QSignalSpy>
#include <QtTest>

#include "Gbk.h"
#include "LoginHandlers.h"
#include "LoginStatus.h"
#include "PasswordCodec.h"
#include "ScriptedPrompter.h"
#include "SettingsFile.h"
#include "TestFolder.h"

// Drives the cashier and administrator buttons through LoginHandlers and checks what they leave in
// a LoginStatus and what they asked on the way. A test writes settings into a temporary folder,
// queues the replies in a ScriptedPrompter, clicks, then compares the state and the recorded
// prompts. Replies come off queues, so they must be queued before the click that uses them. The
// handlers, the test and the settings object share one status and one folder, so a test can change
// either between clicks. LoginState is made a metatype because it travels through data columns and
// signal arguments.
Q_DECLARE_METATYPE(LoginState)

namespace {

// Slots 2 and 4 share one password; slot 5 has none stored, slot 3 has no name.
void WriteHallSettings(const TestFolder& folder, const QString& masterPassword = QStringLiteral("admin9")) {
    // The four values go in with one arg call, which substitutes in a single pass, so a percent
    // sign inside an encoded password could not be taken for a later placeholder. %3 stands twice,
    // which gives slots 2 and 4 the same stored text.
    const QString text = QStringLiteral(
                             "[Master]\r\nPsw=%1\r\n"
                             "[Cashier]\r\n"
                             "Name1=张三\r\nPsw1=%2\r\n"
                             "Name2=李四\r\nPsw2=%3\r\n"
                             "Name3=\r\nPsw3=%4\r\n"
                             "Name4=王五\r\nPsw4=%3\r\n"
                             "Name5=赵六\r\nPsw5=\r\n")
                             .arg(EncodePassword(masterPassword), EncodePassword(QStringLiteral("111")),
                                  EncodePassword(QStringLiteral("same")),
                                  EncodePassword(QStringLiteral("333")));
    // The names are Chinese, so the text goes to disk as GBK bytes rather than as UTF-8.
    folder.WriteSettingsBytes(Gbk::Encode(text));
}

// Puts the status into a start state directly, without a prompt or a password. NotLoggedIn matches
// neither line, since a new LoginStatus is already in that state.
void Enter(LoginStatus& status, LoginState state) {
    if (state == LoginState::Cashier) status.LogInCashier(QStringLiteral("张三"));
    if (state == LoginState::Administrator) status.LogInAdministrator();
}

QString Long(int n) { return QString(n, QLatin1Char('a')); }

}  // namespace

class TestLogin : public QObject {
    Q_OBJECT
private slots:
    void Buttons_data() {
        QTest::addColumn<LoginState>("start");
        // The test compares with 'c' only, so another letter would press the administrator button.
        QTest::addColumn<char>("button");  // 'c' Command1, 'a' Command2
        // Replies to the password prompts, in order. A list that runs out stands for the operator
        // cancelling that prompt.
        QTest::addColumn<QStringList>("passwords");
        QTest::addColumn<QString>("answers");  // y / n per question
        QTest::addColumn<LoginState>("end");
        QTest::addColumn<QString>("statusText");
        QTest::addColumn<QStringList>("messages");
        // Counts password prompts, questions and error messages together: a wrong cashier password
        // gives 2, the prompt and the message.
        QTest::addColumn<int>("promptsShown");

        const auto none = LoginState::NotLoggedIn;
        const auto cashier = LoginState::Cashier;
        const auto admin = LoginState::Administrator;
        const QString notIn = QStringLiteral("登录状态：未登录");
        const QString asAdmin = QStringLiteral("登录状态：管理员");
        const QStringList quiet;
        const QStringList wrong{QStringLiteral("错误: 密码错误！")};

        QTest::newRow("cashier logs in") << none << 'c' << QStringList{"111"} << "" << cashier
                                         << QStringLiteral("登录状态：收银员：张三") << quiet << 1;
        // Slots 2 and 4 both match "same"; the expected name is that of slot 2, so the search must
        // stop at the first match.
        QTest::newRow("shared password takes the lower slot")
            << none << 'c' << QStringList{"same"} << "" << cashier
            << QStringLiteral("登录状态：收银员：李四") << quiet << 1;
        // A password match is enough to log in. The name is empty, so the status text ends right
        // after the colon.
        QTest::newRow("slot without a name") << none << 'c' << QStringList{"333"} << "" << cashier
                                             << QStringLiteral("登录状态：收银员：") << quiet << 1;
        QTest::newRow("cashier cancels") << none << 'c' << QStringList{} << "" << none << notIn << quiet << 1;
        // The correct "111" is queued second and must stay unused: a retry would log in 张三 and
        // fail the row.
        QTest::newRow("wrong cashier password, no second try")
            << none << 'c' << QStringList{"112", "111"} << "" << none << notIn << wrong << 2;
        QTest::newRow("case counts") << none << 'c' << QStringList{"SAME"} << "" << none << notIn << wrong << 2;
        // Slot 5 stores an empty password. If an entry that cannot be encoded came out as empty
        // text and were compared, it would match that slot and log in 赵六.
        QTest::newRow("entry too long to encode is wrong, never an empty match")
            << none << 'c' << QStringList{Long(255)} << "" << none << notIn << wrong << 2;
        QTest::newRow("cashier logs out") << cashier << 'c' << QStringList{} << "y" << none << notIn << quiet << 1;
        QTest::newRow("cashier stays") << cashier << 'c' << QStringList{} << "n" << cashier
                                       << QStringLiteral("登录状态：收银员：张三") << quiet << 1;
        // The single prompt is the error message: the refusal comes before a password is asked
        // for.
        QTest::newRow("administrator refused as cashier")
            << admin << 'c' << QStringList{} << "" << admin << asAdmin
            << QStringList{QStringLiteral("错误: 不可同时登录两个账户，请先退出管理员账户！")} << 1;
        QTest::newRow("cashier refused as administrator")
            << cashier << 'a' << QStringList{} << "" << cashier << QStringLiteral("登录状态：收银员：张三")
            << QStringList{QStringLiteral("错误: 不可同时登录两个账户，请先退出收银员账户！")} << 1;
        QTest::newRow("administrator logs in") << none << 'a' << QStringList{"admin9"} << "" << admin
                                               << asAdmin << quiet << 1;
        // Three password prompts and two retry questions make 5. "Admin9" fails on its capital
        // letter. No message is expected, because the question itself reports the wrong password.
        QTest::newRow("administrator retries twice")
            << none << 'a' << QStringList{"x", "Admin9", "admin9"} << "yy" << admin << asAdmin << quiet << 5;
        // The valid second password stays unused after the "n", leaving one password prompt and
        // one question.
        QTest::newRow("administrator gives up") << none << 'a' << QStringList{"x", "admin9"} << "n" << none
                                                << notIn << quiet << 2;
        // Prompt, question answered with yes, then a second prompt with nothing queued: 3 in all,
        // and the cancel ends the login without a further question.
        QTest::newRow("administrator cancels the retry")
            << none << 'a' << QStringList{"x"} << "y" << none << notIn << quiet << 3;
        QTest::newRow("administrator too long") << none << 'a' << QStringList{Long(300)} << "n" << none
                                                << notIn << quiet << 2;
        QTest::newRow("administrator logs out") << admin << 'a' << QStringList{} << "y" << none << notIn
                                                << quiet << 1;
        QTest::newRow("administrator stays") << admin << 'a' << QStringList{} << "n" << admin << asAdmin
                                             << quiet << 1;
    }
    void Buttons() {
        QFETCH(LoginState, start);
        QFETCH(char, button);
        QFETCH(QStringList, passwords);
        QFETCH(QString, answers);
        QFETCH(LoginState, end);
        QFETCH(QString, statusText);
        QFETCH(QStringList, messages);
        QFETCH(int, promptsShown);

        TestFolder folder;
        WriteHallSettings(folder);
        SettingsFile settings(folder.Folder());
        LoginStatus status;
        // This must come before the spy is created, or the change into the start state would be
        // counted as one made by the button.
        Enter(status, start);
        ScriptedPrompter prompter;
        for (const QString& p : passwords) prompter.passwords.enqueue(p);
        for (QChar a : answers) prompter.yesNo.enqueue(a == QLatin1Char('y'));
        QSignalSpy changes(&status, &LoginStatus::Changed);

        LoginHandlers handlers(status, settings, prompter);
        button == 'c' ? handlers.CashierButtonClicked() : handlers.AdministratorButtonClicked();

        QCOMPARE(status.State(), end);
        QCOMPARE(status.StatusText(), statusText);
        QCOMPARE(prompter.Messages(), messages);
        QCOMPARE(prompter.asked.size(), promptsShown);
        // A refused, cancelled or declined click must emit nothing, and a successful one must emit
        // exactly once, so listeners never see a change that did not happen.
        QCOMPARE(changes.size(), start == end ? 0 : 1);
        if (start != end) {
            // The signal carries the old state first and the new one second.
            QCOMPARE(changes.first().at(0).value<LoginState>(), start);
            QCOMPARE(changes.first().at(1).value<LoginState>(), end);
        }
        // Logging out must also clear the name, or the last cashier's would outlive the session.
        if (end != LoginState::Cashier) QVERIFY(status.CashierName().isEmpty());
    }

    // No settings file at all (the first start was cancelled): a login offers to set the
    // initial password instead of asking for one nobody has; a file that exists but
    // cannot be read is no such case.
    void LoginWithoutSettingsFileOffersFirstStart_data() {
        QTest::addColumn<QString>("atPath");  // "none", "folder"
        QTest::addColumn<bool>("yes");
        QTest::addColumn<int>("firstStarts");
        QTest::addColumn<QString>("firstAsked");
        QTest::newRow("nothing there, yes") << "none" << true << 1 << "首次使用";
        QTest::newRow("nothing there, no") << "none" << false << 0 << "首次使用";
        // The path exists, so the ordinary administrator prompt comes first. No password is
        // queued, which cancels it, and the queued yes must not start anything.
        QTest::newRow("a folder there") << "folder" << true << 0 << "管理员登录";
    }
    void LoginWithoutSettingsFileOffersFirstStart() {
        QFETCH(QString, atPath);
        QFETCH(bool, yes);
        QFETCH(int, firstStarts);
        QFETCH(QString, firstAsked);
        TestFolder folder;
        // Creates a directory at the very path of the settings file, so something is there that
        // cannot be read as a file.
        if (atPath == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(folder.Folder().SettingsFilePath()));
        SettingsFile settings(folder.Folder());
        LoginStatus status;
        ScriptedPrompter prompter;
        prompter.yesNo << yes;
        LoginHandlers handlers(status, settings, prompter);
        int started = 0;
        // The callback only counts, so the state stays NotLoggedIn even after a yes.
        handlers.SetFirstStart([&] { ++started; });
        handlers.AdministratorButtonClicked();
        QCOMPARE(started, firstStarts);
        // Guards the next line, since first() must not be called on an empty list.
        QVERIFY(!prompter.asked.isEmpty());
        QCOMPARE(prompter.asked.first().Title, firstAsked);
        QCOMPARE(status.State(), LoginState::NotLoggedIn);
    }

    void PromptsCarryTheirTitles() {
        TestFolder folder;
        WriteHallSettings(folder);
        SettingsFile settings(folder.Folder());
        LoginStatus status;
        ScriptedPrompter prompter;
        prompter.passwords << QStringLiteral("x");
        prompter.yesNo << false;
        LoginHandlers handlers(status, settings, prompter);
        handlers.AdministratorButtonClicked();
        handlers.CashierButtonClicked();
        // The administrator click gives a prompt and a question, the cashier click a prompt that
        // is cancelled for want of a password. The count is checked before the indexing below
        // relies on it.
        QCOMPARE(prompter.asked.size(), 3);
        QCOMPARE(prompter.asked[0].Text, QStringLiteral("请输入管理员密码"));
        QCOMPARE(prompter.asked[0].Title, QStringLiteral("管理员登录"));
        QCOMPARE(prompter.asked[1].Text, QStringLiteral("密码错误，重新登录吗？"));
        QCOMPARE(prompter.asked[1].Title, QStringLiteral("密码错误"));
        QCOMPARE(prompter.asked[2].Text, QStringLiteral("请输入收银员密码"));
        QCOMPARE(prompter.asked[2].Title, QStringLiteral("收银员登录"));

        status.LogInCashier(QStringLiteral("张三"));
        handlers.CashierButtonClicked();
        QCOMPARE(prompter.asked.last().Text, QStringLiteral("是否确定注销？"));
        QCOMPARE(prompter.asked.last().Title, QStringLiteral("注销"));
    }

    void PasswordChangedInTheFileCountsAtTheNextAttempt() {
        TestFolder folder;
        WriteHallSettings(folder, QStringLiteral("old"));
        // One settings object and one set of handlers serve the whole test, so values cached from
        // the first attempt would make the later ones fail.
        SettingsFile settings(folder.Folder());
        LoginStatus status;
        ScriptedPrompter prompter;
        LoginHandlers handlers(status, settings, prompter);

        prompter.passwords << QStringLiteral("new");
        prompter.yesNo << false;
        handlers.AdministratorButtonClicked();
        QCOMPARE(status.State(), LoginState::NotLoggedIn);
        WriteHallSettings(folder, QStringLiteral("new"));
        prompter.passwords << QStringLiteral("new");
        handlers.AdministratorButtonClicked();
        QCOMPARE(status.State(), LoginState::Administrator);

        // Needed before the cashier button is used, which refuses while an administrator is logged
        // in.
        status.LogOut();
        // Replaces only slot 1's password, "111" by "999"; the name stays, as the last check
        // shows.
        QVERIFY(settings.WriteSetting(SettingsKeys::kCashier, SettingsKeys::Psw(1),
                                      EncodePassword(QStringLiteral("999"))));
        prompter.passwords.clear();
        prompter.passwords << QStringLiteral("111");
        handlers.CashierButtonClicked();
        QCOMPARE(status.State(), LoginState::NotLoggedIn);
        prompter.passwords << QStringLiteral("999");
        handlers.CashierButtonClicked();
        QCOMPARE(status.State(), LoginState::Cashier);
        QCOMPARE(status.CashierName(), QStringLiteral("张三"));
    }

    void UnwritableCharactersNeverMatch_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("in");
        // The control row: typed literally, the ten question marks are the stored password and
        // must log in.
        QTest::newRow("the question marks themselves") << QStringLiteral("??????????") << true;
        QTest::newRow("five emoji") << QStringLiteral("😀😀😀😀😀") << false;
        // Each of these lies outside the basic plane and takes two UTF-16 units, so five would
        // also turn into ten question marks.
        QTest::newRow("five characters of CJK extension B")
            << QString::fromUcs4(std::u32string(5, U'\U00020000').c_str(), 5) << false;
    }
    void UnwritableCharactersNeverMatch() {
        // Code page 936 writes such characters as "?" (one per UTF-16 half): were they
        // encoded, five emoji would be the password "??????????".
        QFETCH(QString, typed);
        QFETCH(bool, in);
        TestFolder folder;
        WriteHallSettings(folder, QStringLiteral("??????????"));
        SettingsFile settings(folder.Folder());
        LoginStatus status;
        ScriptedPrompter prompter;
        prompter.passwords << typed;
        // Declines the retry in the rows that must fail; the matching row never reaches the
        // question.
        prompter.yesNo << false;
        LoginHandlers(status, settings, prompter).AdministratorButtonClicked();
        QCOMPARE(status.State(), in ? LoginState::Administrator : LoginState::NotLoggedIn);
    }

    void MissingFileLetsNobodyIn() {
        TestFolder folder(false);
        SettingsFile settings(folder.Folder());
        LoginStatus status;
        ScriptedPrompter prompter;
        // Both would be accepted with the usual hall settings, but none are written here, so
        // neither may work from some built-in default.
        prompter.passwords << QStringLiteral("111") << QStringLiteral("admin9");
        LoginHandlers handlers(status, settings, prompter);
        handlers.CashierButtonClicked();
        handlers.AdministratorButtonClicked();
        QCOMPARE(status.State(), LoginState::NotLoggedIn);
    }

    void OperatorName_data() {
        QTest::addColumn<LoginState>("state");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("operatorName");
        QTest::newRow("cashier") << LoginState::Cashier << QStringLiteral("张三") << QStringLiteral("张三");
        // An empty cashier name falls back to the administrator's title, so the operator name is
        // not blank. The same text is expected when nobody is logged in.
        QTest::newRow("cashier without a name") << LoginState::Cashier << QString() << QStringLiteral("管理员");
        QTest::newRow("administrator") << LoginState::Administrator << QString() << QStringLiteral("管理员");
        QTest::newRow("nobody") << LoginState::NotLoggedIn << QString() << QStringLiteral("管理员");
    }
    void OperatorName() {
        QFETCH(LoginState, state);
        QFETCH(QString, name);
        QFETCH(QString, operatorName);
        LoginStatus status;
        // Enter is not used here because it fixes the name to 张三, while these rows also need an
        // empty one.
        if (state == LoginState::Cashier) status.LogInCashier(name);
        if (state == LoginState::Administrator) status.LogInAdministrator();
        QCOMPARE(status.OperatorName(), operatorName);
    }
};

QTEST_MAIN(TestLogin)
#include "tst_login.moc"
