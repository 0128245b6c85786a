#pragma once
// Gives the agreement dialog's check box its dark-skin icons on hover, leave and press.
#include <QObject>

class VaneCheckBox;

class KProtocolWidgetCheckBoxFilter : public QObject
{
public:
    explicit KProtocolWidgetCheckBoxFilter(VaneCheckBox *checkBox);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    VaneCheckBox *const m_checkBox;
};
