#pragma once
// Tells when a window's first frame is on screen: its first paint event starts the
// backing-store pass that paints every child and flushes, so the pass is over by the time
// a zero timer posted from there runs.

#include <QObject>
#include <QString>

class FirstPaint : public QObject {
    Q_OBJECT
public:
    // Watches the whole application, so a window created later is caught from its very
    // first paint.
    explicit FirstPaint(QString windowName, QObject* parent = nullptr);

signals:
    void Painted();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString windowName_;
    bool seen_ = false;
};
