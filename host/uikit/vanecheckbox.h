#pragma once
#include "host/hostglobal.h"
#include <QCheckBox>

class VaneCheckBoxPrivate;

// The UI kit's check box of a kit size type; a check-state icon, when set, replaces its default look.
class HOST_API VaneCheckBox : public QCheckBox
{
    Q_OBJECT
public:
    explicit VaneCheckBox(int sizeType, QWidget *parent = nullptr);
    ~VaneCheckBox() override;

    void applyThemeClass(const QString &themeClass);
    // A null icon brings back the kit's default look.
    void setCheckStateIcon(const QIcon &icon);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    VaneCheckBoxPrivate *d;
};
