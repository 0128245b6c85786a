#pragma once
#include "vanewidget.h"

class VaneProgressRingGroupPrivate;

// The UI kit's busy ring with a text line: sub-control 0 is the ring (a VaneProgressRing), 1 the text (a
// VaneLabel). Layout direction 0 puts them side by side, 1 the ring above the text.
class HOST_API VaneProgressRingGroup : public VaneWidget
{
    Q_OBJECT
public:
    explicit VaneProgressRingGroup(int layoutDirection, QWidget *parent = nullptr);
    ~VaneProgressRingGroup() override;

    void setLayoutDirection(int direction);
    void setSpacing(int spacing);
    void setText(const QString &text);
    // Null for an index the group does not have.
    QWidget *subControl(int index) const;

private:
    VaneProgressRingGroupPrivate *d;
};
