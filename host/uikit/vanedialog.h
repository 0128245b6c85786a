#pragma once
#include "host/hostglobal.h"
#include <QDialog>
#include <QMargins>
#include <QString>

// Base of the UI kit's dialogs: themed background, optional drag area and default close button.
class HOST_API VaneDialog : public QDialog
{
    Q_OBJECT
public:
    explicit VaneDialog(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~VaneDialog() override;

    void applyThemeClass(const QString &themeClass, bool recursive);
    QString themeClass() const { return m_themeClass; }
    void setAreaDragable(bool dragable);
    bool isAreaDragable() const { return m_areaDragable; }
    void setDefaultCloseBtnVisible(bool visible);
    bool isDefaultCloseBtnVisible() const { return m_defaultCloseBtnVisible; }
    void setShadowContentsMargins(const QMargins &margins);
    QMargins shadowContentsMargins() const { return m_shadowContentsMargins; }
    virtual QMargins shadowMargins() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_themeClass;
    bool m_areaDragable = true;
    bool m_defaultCloseBtnVisible = true;
    QMargins m_shadowContentsMargins;
};
