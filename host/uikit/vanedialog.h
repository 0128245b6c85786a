#pragma once
#include "host/hostglobal.h"
#include <QDialog>
#include <QMargins>
#include <QString>

class VaneDialogPrivate;

// Base of the UI kit's dialogs: themed background, optional drag area and default close button.
class HOST_API VaneDialog : public QDialog
{
    Q_OBJECT
public:
    explicit VaneDialog(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~VaneDialog() override;

    void applyThemeClass(const QString &themeClass, bool recursive);
    QString themeClass() const;
    void setAreaDragable(bool dragable);
    void setDefaultCloseBtnVisible(bool visible);
    void setShadowContentsMargins(const QMargins &margins);
    virtual QMargins shadowMargins() const;

    int exec() override;
    void open() override;
    void setVisible(bool visible) override;

signals:
    // The kit's default close button was clicked (only while it is visible).
    void defaultCloseBtnClicked();

protected:
    // Builds the contents; run once, by the kit, when the dialog is first shown.
    virtual void init();
    void paintEvent(QPaintEvent *event) override;

private:
    void ensureInitialised();

    VaneDialogPrivate *d;
};
