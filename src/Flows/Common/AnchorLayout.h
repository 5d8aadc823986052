#pragma once

#include <QLayout>
#include <QList>

#include "Flows/Common/Constraint.h"

namespace vantro {

// Where a child sits in its parent, in points: distances from the parent's edges (left, top,
// right, bottom: positive inwards), a fixed width or height, or an offset of its centre from the
// parent's centre. Edges left unset fall back to the child's size hint, placed at the start.
struct Anchors {
    ConstraintRef left, top, right, bottom, width, height, centerX, centerY;

    static Anchors pinAll(double inset = 0);
    static Anchors none() { return {}; }
    Anchors& withLeft(double c) { return set(left, c); }
    Anchors& withTop(double c) { return set(top, c); }
    Anchors& withRight(double c) { return set(right, c); }
    Anchors& withBottom(double c) { return set(bottom, c); }
    Anchors& withWidth(double c) { return set(width, c); }
    Anchors& withHeight(double c) { return set(height, c); }
    Anchors& withCenterX(double c = 0) { return set(centerX, c); }
    Anchors& withCenterY(double c = 0) { return set(centerY, c); }

  private:
    Anchors& set(ConstraintRef& slot, double constant) {
        slot = Constraint::make(constant);
        return *this;
    }
};

// A layout that says what Qt's box layouts cannot: "64 points above the bottom edge", "centred,
// 109 wide". Children stack in the order they are added (later ones on top).
class AnchorLayout final : public QLayout {
  public:
    explicit AnchorLayout(QWidget* parent = nullptr);
    ~AnchorLayout() override;

    // Adds WIDGET (reparented to this layout's widget) with ANCHORS; constant changes re-lay it.
    void addWidget(QWidget* widget, const Anchors& anchors);
    // The anchors of WIDGET, to change its constants later; null when it is not in this layout.
    const Anchors* anchorsOf(const QWidget* widget) const;

    void addItem(QLayoutItem* item) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

  private:
    struct Entry {
        QLayoutItem* item;
        Anchors anchors;
    };
    void watch(const Anchors& anchors);
    QList<Entry> entries_;
};

}  // namespace vantro
