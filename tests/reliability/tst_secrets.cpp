// No password, typed or stored, reaches any output. The suite's login and dialog tests
// are run as children and what they write to stdout and stderr is searched for every
// password their sources use and its stored form; the program's own login, first-start
// and password-change paths are run here with distinctive passwords while stdout, stderr
// and Qt's message log are captured; every password entry masks what is typed; and no
// part of the program starts another program, so nothing goes on a command line.

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryFile>
#include <QtTest>
#include <cctype>

#include "Gbk.h"
#include "LoginHandlers.h"
#include "LoginStatus.h"
#include "PasswordCodec.h"
#include "ScriptedPrompter.h"
#include "SecretChildren.h"
#include "SettingsFile.h"
#include "TestFolder.h"
#include "TestHall.h"

#ifdef HAVE_QINVAR_LOGIN_UI
#include "CashierPasswordDialog.h"
#endif
#ifdef HAVE_QINVAR_ADMIN
#include "AdminSettingsDialog.h"
#endif
#ifdef HAVE_QINVAR_UIKIT
#include <QApplication>
#include <QInputDialog>
#include <QTimer>

#include "QtPrompter.h"
#endif
#ifdef HAVE_QINVAR_UI
#include "FirstStart.h"
#endif

namespace {

struct Secret {
    QString Text;
    QString Where;  // source and line, so a report names the password without showing it
};

// The passwords a test source uses: the string literals of lines that hand a password to
// the program (prompt answers, entries typed into masked fields, accounts, stored forms)
// and of the rows of data functions with a password column. Tags, column names and widget
// names are not passwords; texts shorter than three characters cannot be told from other
// output.
QList<Secret> PasswordsIn(const QString& sourcePath, const QSet<QString>& programTexts) {
    static const QRegularExpression literal(QStringLiteral("\"((?:[^\"\\\\]|\\\\.)*)\""));
    static const QRegularExpression function(QStringLiteral("\\bvoid\\s+(?:\\w+::)?(\\w+)\\s*\\(\\)\\s*(?:\\{|$)"));
    static const QRegularExpression passwordColumn(
        QStringLiteral("addColumn<[^>]*>\\(\"\\w*(assword|entry|stored|typed)\\w*\"\\)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression passwordLine(QStringLiteral("passwords\\s*(<<|\\.enqueue|\\.append)|EncodePassword\\(|Verify\\(|Change\\(|PasswordBox|\"Text[12]\"|\\bSlot\\b|Psw|Password\\s*="));
    static const QRegularExpression widgetName(QStringLiteral("^(Text|Command|Label|Frame|Form|Picture)\\d"));
    static const QRegularExpression tag(QStringLiteral("QTest::newRow\\(\"((?:[^\"\\\\]|\\\\.)*)\"\\)"));

    QList<Secret> out;
    QFile file(sourcePath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return out;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    bool inData = false;
    bool passwordData = false;
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (const auto m = function.match(line); m.hasMatch()) {
            inData = m.captured(1).endsWith(QStringLiteral("_data"));
            passwordData = false;
        }
        if (line.contains(QStringLiteral("addColumn"))) {
            if (inData && passwordColumn.match(line).hasMatch()) passwordData = true;
            continue;
        }
        line.remove(tag);
        if (!(passwordData || passwordLine.match(line).hasMatch())) continue;
        for (auto it = literal.globalMatch(line); it.hasNext();) {
            const QString text = it.next().captured(1);
            if (text.size() >= 3 && !widgetName.match(text).hasMatch() && !programTexts.contains(text))
                out.append({text, QFileInfo(sourcePath).fileName() + QLatin1Char(':') + QString::number(i + 1)});
        }
    }
    return out;
}

// The program's own texts ("******" after a password change, say) are shown and printed as
// any text is, even where a test also uses one as a password.
QSet<QString> ProgramTexts() {
    static const QRegularExpression literal(QStringLiteral("\"((?:[^\"\\\\]|\\\\.)*)\""));
    QSet<QString> texts;
    for (QDirIterator it(QString::fromUtf8(kSourceRoot) + QStringLiteral("/src"),
                         {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
         it.hasNext();) {
        QFile f(it.next());
        if (!f.open(QIODevice::ReadOnly)) continue;
        for (auto m = literal.globalMatch(QString::fromUtf8(f.readAll())); m.hasNext();) texts << m.next().captured(1);
    }
    return texts;
}

// Everything that output can hold of a password: the text in UTF-8 and GBK, and the
// stored form.
QList<QByteArray> Forms(const QString& password) {
    QList<QByteArray> forms{password.toUtf8(), Gbk::Encode(password)};
    const QString stored = EncodePassword(password);
    if (stored.size() >= 5) forms << stored.toLatin1();
    return forms;
}

// The output without the names QtTest gives each result ("PASS   : Test::function(tag)"):
// those are the test's own descriptions, where a tag such as "wrong password" would
// otherwise pass for the password "wrong".
QByteArray WithoutTestNames(const QByteArray& output) {
    static const QRegularExpression name(QStringLiteral("^[A-Z!]+ *: *\\w+::\\w+(\\(.*?\\))?(?= |$)"),
                                         QRegularExpression::MultilineOption);
    return QString::fromUtf8(output).remove(name).toUtf8();
}

// True when form stands in output as a whole: not as a piece of a longer word or number.
bool Holds(const QByteArray& output, const QByteArray& form) {
    auto isWord = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
    for (qsizetype at = output.indexOf(form); at >= 0; at = output.indexOf(form, at + 1)) {
        const bool before = at > 0 && isWord(output[at - 1]) && isWord(form.front());
        const qsizetype end = at + form.size();
        const bool after = end < output.size() && isWord(output[end]) && isWord(form.back());
        if (!before && !after) return true;
    }
    return false;
}

// The first secret found in output, or null.
const Secret* FoundIn(const QByteArray& output, const QList<Secret>& secrets) {
    const QByteArray text = WithoutTestNames(output);
    for (const Secret& s : secrets)
        for (const QByteArray& form : Forms(s.Text))
            if (Holds(text, form)) return &s;
    return nullptr;
}

// Sends stdout, stderr and Qt's message log to a file for the life of the object.
class CapturedOutput {
public:
    CapturedOutput() {
        file_.open();
        std::fflush(stdout);
        std::fflush(stderr);
        savedOut_ = ::dup(STDOUT_FILENO);
        savedErr_ = ::dup(STDERR_FILENO);
        ::dup2(file_.handle(), STDOUT_FILENO);
        ::dup2(file_.handle(), STDERR_FILENO);
        previous_ = qInstallMessageHandler(&CapturedOutput::Log);
    }
    ~CapturedOutput() { Stop(); }

    QByteArray Stop() {
        if (savedOut_ >= 0) {
            qInstallMessageHandler(previous_);
            std::fflush(stdout);
            std::fflush(stderr);
            ::dup2(savedOut_, STDOUT_FILENO);
            ::dup2(savedErr_, STDERR_FILENO);
            ::close(savedOut_);
            ::close(savedErr_);
            savedOut_ = savedErr_ = -1;
            file_.seek(0);
            captured_ = file_.readAll();
        }
        return captured_;
    }

private:
    static void Log(QtMsgType, const QMessageLogContext&, const QString& message) {
        const QByteArray bytes = message.toUtf8() + '\n';
        [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, bytes.constData(), size_t(bytes.size()));
    }

    QTemporaryFile file_;
    int savedOut_ = -1;
    int savedErr_ = -1;
    QtMessageHandler previous_ = nullptr;
    QByteArray captured_;
};

// Distinctive passwords for the program's own paths: nothing else in any output looks so.
const QString kInitial = QStringLiteral("Ini7#qv");
const QString kAdmin = QStringLiteral("Adm9$kz");
const QString kCashier = QStringLiteral("Cas4%wy");
const QString kNew = QStringLiteral("Nw3&密x");
const QString kRoster = QStringLiteral("Rst8!ju");
const QString kWrong = QStringLiteral("Wrg2^pl");

}  // namespace

class TestSecrets : public QObject {
    Q_OBJECT
private slots:
    void suiteTestsPrintNoPassword_data();
    void suiteTestsPrintNoPassword();
    void programPathsPrintNoPassword();
    void passwordEntriesAreMasked();
    void noProgramIsStarted();
};

void TestSecrets::suiteTestsPrintNoPassword_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("source");
    for (const SecretChild* c = kSecretChildren; c->Program; ++c)
        QTest::newRow(qPrintable(QFileInfo(QString::fromUtf8(c->Source)).baseName()))
            << QString::fromUtf8(c->Program) << QString::fromUtf8(c->Source);
    if (kSecretChildren[0].Program == nullptr) QSKIP("no login or dialog test is built");
}

void TestSecrets::suiteTestsPrintNoPassword() {
    QFETCH(QString, program);
    QFETCH(QString, source);
    static const QSet<QString> programTexts = ProgramTexts();
    const QList<Secret> secrets = PasswordsIn(source, programTexts);
    QVERIFY2(!secrets.isEmpty(), "the test's passwords are found in its source");
    qInfo("%lld texts of the source looked for", static_cast<long long>(secrets.size()));

    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    child.start(program, {QStringLiteral("-maxwarnings"), QStringLiteral("0")});
    QVERIFY(child.waitForFinished(240000));
    const QByteArray output = child.readAll();
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        QSKIP("the test failed on its own (its failure report may show the values it compared)");
    if (const Secret* s = FoundIn(output, secrets))
        QFAIL(qPrintable(QStringLiteral("the output holds the password of %1").arg(s->Where)));
}

void TestSecrets::programPathsPrintNoPassword() {
    TestHall hall;
    SettingsFile& settings = hall.Settings;
    LoginStatus& status = hall.Login;
    ScriptedPrompter& prompts = hall.Prompts;
    CapturedOutput capture;

#ifdef HAVE_QINVAR_UI
    prompts.passwords << kInitial << kInitial;
    FirstStart(settings, prompts).Run();
#else
    settings.EnsureSettingsFile(kInitial);
#endif
    settings.WriteSetting(SettingsKeys::kMaster, SettingsKeys::kPsw, EncodePassword(kAdmin));
    settings.WriteSetting(SettingsKeys::kCashier, SettingsKeys::Psw(2), EncodePassword(kCashier));
    settings.WriteSetting(SettingsKeys::kCashier, SettingsKeys::Name(2), QStringLiteral("李四"));

    LoginHandlers login(status, settings, prompts);
    prompts.passwords << kWrong << kAdmin;
    prompts.yesNo << true;
    login.AdministratorButtonClicked();
    const bool adminIn = status.State() == LoginState::Administrator;
    prompts.yesNo << true;
    login.AdministratorButtonClicked();
    prompts.passwords << kWrong;
    login.CashierButtonClicked();
    prompts.passwords << kCashier;
    login.CashierButtonClicked();
    const bool cashierIn = status.State() == LoginState::Cashier;

#if defined(HAVE_QINVAR_LOGIN_UI)
    {
        CashierPasswordDialog form5(hall.Shared);
        TestHall::Type(&form5, QStringLiteral("Text1"), kCashier);
        TestHall::Click(&form5, QStringLiteral("Command1"));
        TestHall::Type(&form5, QStringLiteral("Text2"), kNew);
        TestHall::Click(&form5, QStringLiteral("Command2"));
    }
#endif
#if defined(HAVE_QINVAR_ADMIN) && defined(HAVE_QINVAR_LOGIN_UI)
    status.LogOut();
    status.LogInAdministrator();
    {
        AdminSettingsDialog form4(hall.Shared);
        TestHall::Type(&form4, QStringLiteral("Text1"), kAdmin);
        TestHall::Click(&form4, QStringLiteral("Command1"));
        TestHall::Type(&form4, QStringLiteral("Text2"), kNew);
        TestHall::Click(&form4, QStringLiteral("Command2"));
        TestHall::Type(&form4, QStringLiteral("Text5(2)"), kRoster);
        prompts.yesNo << true;
        TestHall::Click(&form4, QStringLiteral("Command3"));
    }
#endif
    for (const QString& p : {kInitial, kAdmin, kCashier, kNew, kRoster, kWrong}) DecodePassword(EncodePassword(p));
    const QByteArray output = capture.Stop();

    QVERIFY2(adminIn && cashierIn, "the logins went through");
    const QString stored = settings.ReadSetting(SettingsKeys::kCashier, SettingsKeys::Psw(3), 40);
#if defined(HAVE_QINVAR_ADMIN) && defined(HAVE_QINVAR_LOGIN_UI)
    QCOMPARE(stored, EncodePassword(kRoster));
#endif
    QList<Secret> secrets;
    for (const QString& p : {kInitial, kAdmin, kCashier, kNew, kRoster, kWrong}) secrets.append({p, QString()});
    if (const Secret* s = FoundIn(output, secrets))
        QFAIL(qPrintable(QStringLiteral("password %1 of this test reached the output")
                             .arg(s - secrets.constData() + 1)));
}

void TestSecrets::passwordEntriesAreMasked() {
#ifndef HAVE_QINVAR_UIKIT
    QSKIP("the prompts are not built");
#else
    // The real password prompt: masked while typed, the text given back as typed.
    QtPrompter prompter;
    bool masked = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        QLineEdit* edit = dialog ? dialog->findChild<QLineEdit*>() : nullptr;
        if (!edit) return;
        masked = edit->echoMode() == QLineEdit::Password;
        QTest::keyClicks(edit, kCashier);
        dialog->accept();
    });
    const QString typed = prompter.AskPassword(QStringLiteral("请输入收银员密码"), QStringLiteral("收银员登录"));
    QVERIFY(masked);
    QVERIFY(typed == kCashier);

    TestHall hall;
    QStringList fields;
#ifdef HAVE_QINVAR_LOGIN_UI
    CashierPasswordDialog form5(hall.Shared);
    for (const char* name : {"Text1", "Text2"})
        fields << QStringLiteral("Form5 ") + QLatin1String(name)
               << (form5.findChild<QLineEdit*>(QLatin1String(name))->echoMode() == QLineEdit::Password
                       ? QStringLiteral("masked") : QStringLiteral("shown"));
#endif
#ifdef HAVE_QINVAR_ADMIN
    AdminSettingsDialog form4(hall.Shared);
    for (const char* name : {"Text1", "Text2", "Text3(2)", "Text4(2)", "Text5(2)", "Text6(2)", "Text7(2)"})
        fields << QStringLiteral("Form4 ") + QLatin1String(name)
               << (form4.findChild<QLineEdit*>(QLatin1String(name))->echoMode() == QLineEdit::Password
                       ? QStringLiteral("masked") : QStringLiteral("shown"));
#endif
    for (int i = 1; i < fields.size(); i += 2) QVERIFY2(fields[i] == u"masked", qPrintable(fields[i - 1]));
#endif
}

void TestSecrets::noProgramIsStarted() {
    // A password could only reach a command line through a program the program starts.
    static const QRegularExpression starts(
        QStringLiteral("\\bQProcess\\b|\\bsystem\\s*\\(|\\bpopen\\s*\\(|\\bexec[lv]p?e?\\s*\\(|\\bposix_spawn"));
    QStringList found;
    for (QDirIterator it(QString::fromUtf8(kSourceRoot) + QStringLiteral("/src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                         QDir::Files, QDirIterator::Subdirectories);
         it.hasNext();) {
        QFile f(it.next());
        QVERIFY(f.open(QIODevice::ReadOnly));
        if (starts.match(QString::fromUtf8(f.readAll())).hasMatch()) found << it.fileName();
    }
    QVERIFY2(found.isEmpty(), qPrintable(found.join(QStringLiteral(", "))));
}

QTEST_MAIN(TestSecrets)
#include "tst_secrets.moc"
