// A password is accepted here only if the password dialogs would accept it and its
// stored form can be read back, so the first login always works.

#include "FirstStart.h"

#include <QDir>
#include <QFileInfo>

#include "PasswordCodec.h"
#include "Prompter.h"
#include "SettingsFile.h"

namespace {

const QString kTooLong = QStringLiteral("密码长度应为1到%1个字符，请重新输入！");
const QString kStoredTooLong =
    QStringLiteral("该密码保存后超出设置文件允许的长度，请换用较短或字符较简单的密码！");
const QString kMismatch = QStringLiteral("两次输入的密码不一致，请重新设置！");
const QString kErrorTitle = QStringLiteral("错误");
const QString kNoFolder = QStringLiteral("无法创建设置文件夹：%1\n请检查程序所在文件夹是否可写。");
const QString kUnreadableAdvice =
    QStringLiteral("\n各桌单价为空，任何人都无法登录。请检查或恢复该文件后重新启动程序。");
const QString kNoFile = QStringLiteral("无法写入设置文件：%1\n请检查文件夹是否可写、磁盘是否已满。");

}  // namespace

FirstStart::FirstStart(SettingsFile& settings, Prompter& prompter)
    : settings_(settings), prompter_(prompter) {}

QString FirstStart::FirstPrompt() {
    return QStringLiteral("首次使用，请设置管理员和收银员张三的初始密码");
}
QString FirstStart::RepeatPrompt() { return QStringLiteral("请再次输入初始密码"); }
QString FirstStart::Title() { return QStringLiteral("首次使用"); }

bool FirstStart::Run() {
    if (settings_.Exists()) {
        // A file that cannot be read leaves every price empty and nobody able to log in:
        // the operator hears it at start-up, and the tables still run.
        const QString problem = settings_.ReadProblem();
        if (!problem.isEmpty()) prompter_.ShowMessage(problem + kUnreadableAdvice, kErrorTitle);
        return true;
    }
    const QString password = askNewPassword();
    if (password.isEmpty()) return false;
    QString problem;
    if (settings_.EnsureSettingsFile(password, &problem)) return true;
    const ProgramFolder& folder = settings_.Folder();
    if (!problem.isEmpty()) {
        // The saves' lock said no: its own reason, which names the lock file.
        prompter_.ShowMessage(problem, kErrorTitle);
    } else if (!QFileInfo(folder.SettingsFolder()).isDir()) {
        prompter_.ShowMessage(kNoFolder.arg(QDir::toNativeSeparators(folder.SettingsFolder())),
                              kErrorTitle);
    } else {
        prompter_.ShowMessage(kNoFile.arg(QDir::toNativeSeparators(folder.SettingsFilePath())),
                              kErrorTitle);
    }
    return false;
}

QString FirstStart::askNewPassword() {
    for (;;) {
        const QString first = prompter_.AskPassword(FirstPrompt(), Title());
        if (first.isEmpty()) return QString();
        if (first.size() > kMaxPasswordChars) {
            prompter_.ShowMessage(kTooLong.arg(kMaxPasswordChars), Title());
            continue;
        }
        const QString unwritable =
            SettingsFile::UnwritableCharacterMessage(QStringLiteral("密码"), first);
        if (!unwritable.isEmpty()) {
            prompter_.ShowMessage(unwritable, Title());
            continue;
        }
        if (!StoredFormFits(first)) {
            prompter_.ShowMessage(kStoredTooLong, Title());
            continue;
        }
        const QString second = prompter_.AskPassword(RepeatPrompt(), Title());
        if (second.isEmpty()) return QString();
        if (second != first) {
            prompter_.ShowMessage(kMismatch, Title());
            continue;
        }
        return first;
    }
}
