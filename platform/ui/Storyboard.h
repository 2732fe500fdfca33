#pragma once

#include "platform/ui/Animated.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace kivo {

class ViewController;

// The screens of the application by identifier, and the named segues between
// them. A segue names its destination screen; it is registered for every
// source, or for one source screen class (found along the class chain, so a
// registration for a base class serves its subclasses). A class-specific
// registration wins over a global one.
//
// Ownership: the storyboard owns its factories only. The screens it makes
// belong to the caller (instantiateViewController) or to the navigation
// controller they are pushed on (performSegue). The kiosk's storyboard
// ("Storyboard") belongs to the running kiosk, which hands it to its screens.
//
// Threads: the main thread only, like every widget.
class Storyboard : public QObject {
    Q_OBJECT
public:
    using Factory = std::function<std::unique_ptr<ViewController>()>;

    explicit Storyboard(const QString& name = {}, QObject* parent = nullptr);
    ~Storyboard() override;

    QString name() const;

    void registerScreen(const QString& identifier, Factory factory);
    template <typename T>
    void registerScreen(const QString& identifier)
    {
        registerScreen(identifier, [] { return std::unique_ptr<ViewController>(new T); });
    }
    bool hasScreen(const QString& identifier) const;

    // A new screen made by the factory of `identifier`; null (and a log line)
    // when none is registered.
    std::unique_ptr<ViewController> instantiateViewController(const QString& identifier);
    template <typename T>
    std::unique_ptr<T> instantiate(const QString& identifier)
    {
        auto screen = instantiateViewController(identifier);
        if (dynamic_cast<T*>(screen.get())) {
            return std::unique_ptr<T>(static_cast<T*>(screen.release()));
        }
        return nullptr;
    }

    // A segue for every source screen.
    void registerSegue(const QString& name, const QString& destinationIdentifier);
    // A segue for sources of one screen class, named as Q_OBJECT gives it,
    // with or without its namespace ("KivoHomeViewController").
    void registerSegue(const QString& sourceClassName, const QString& name,
                       const QString& destinationIdentifier);
    // The destination identifier the segue leads to from `source`; empty when
    // the segue is not registered for it.
    QString destinationForSegue(const QString& name, const ViewController* source) const;

    // What the opener gives the destination, after the source's
    // prepareForSegue() and before the push.
    using HandOff = std::function<void(ViewController& destination)>;

    // Makes the destination, lets the source prepare it, hands it
    // `handOff`'s payload, and pushes it, animated, on the source's
    // navigation stack. Returns the pushed screen, or null when nothing
    // opened (no such segue, no such screen, or a source on no stack), each
    // with a log line.
    ViewController* performSegue(const QString& name, ViewController* source, QObject* sender,
                                 Animated animated = Animated::Yes, const HandOff& handOff = {});

private:
    static QString segueKey(const QString& sourceClassName, const QString& name);

    QString name_;
    QHash<QString, Factory> factories_;
    QHash<QString, QString> segues_;
};

}  // namespace kivo
