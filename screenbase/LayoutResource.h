#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

namespace kivo {

// A named layout resource: each instantiation makes its top-level views
// afresh, with no owner. The caller owns what it gets.
class LayoutResource {
public:
    using Factory = std::function<QList<QWidget*>()>;

    LayoutResource(QString name, Factory factory) : name_(std::move(name)), factory_(std::move(factory)) {}

    QString name() const { return name_; }
    QList<QWidget*> instantiate() const { return factory_ ? factory_() : QList<QWidget*>(); }

private:
    QString name_;
    Factory factory_;
};

}  // namespace kivo
