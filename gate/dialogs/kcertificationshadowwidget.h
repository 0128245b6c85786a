#pragma once
// A themed drop shadow around a frameless dialog: a window of its own that shows, hides and moves with
// its target and deletes itself when the target goes.
#include <QPointer>
#include <QString>
#include <QWidget>

class KCertificationShadowWidget : public QWidget
{
    Q_OBJECT
public:
    KCertificationShadowWidget(QWidget *target, const QString &themeClass);
    ~KCertificationShadowWidget() override;

    void updateShadowGeometry();

public slots:
    void onSkinChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    const QString m_themeClass;
    QPointer<QWidget> m_target;
};
