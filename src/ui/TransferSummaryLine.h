#pragma once

#include <QString>
#include <QWidget>

// The line above the transfer rows that sums up the work in the list: "312 of 2,000 · 1 failed"
// where the rows show their names, and the bytes, speed and time left of all of it with one
// bar and percentage in the columns of the rows' own.
class TransferSummaryLine : public QWidget
{
    Q_OBJECT

public:
    explicit TransferSummaryLine(QWidget *parent = nullptr);

    void setSummary(const QString &count, const QString &bytes, double progress);
    QString countText() const { return m_count; }
    QString bytesText() const { return m_bytes; }
    double progress() const { return m_progress; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_count;
    QString m_bytes;
    double m_progress = 0.0;
};
