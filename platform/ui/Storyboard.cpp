/*
 * Keeps two hash tables, screen factories by identifier and destination identifiers by source
 * class and segue name, and turns a segue name into a pushed screen. performSegue() resolves the
 * name, looks for a navigation stack, builds the screen, lets the source and then the caller fill
 * it, and gives it to the stack. Screens and segues must be registered before they are looked up.
 */
#include "platform/ui/Storyboard.h"

#include "platform/core/Logging.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/StoryboardSegue.h"
#include "platform/ui/ViewController.h"

#include <QMetaObject>

namespace kivo {

Storyboard::Storyboard(const QString& name, QObject* parent) : QObject(parent), name_(name)
{
    setObjectName(name);
}

Storyboard::~Storyboard() = default;

QString Storyboard::name() const
{
    return name_;
}

void Storyboard::registerScreen(const QString& identifier, Factory factory)
{
    // On a QHash, emplace() overwrites the value of a key already present, so registering an
    // identifier twice keeps the later factory.
    factories_.emplace(identifier, std::move(factory));
}

bool Storyboard::hasScreen(const QString& identifier) const
{
    return factories_.contains(identifier);
}

std::unique_ptr<ViewController> Storyboard::instantiateViewController(const QString& identifier)
{
    const auto found = factories_.constFind(identifier);
    // A factory can be registered as an empty std::function; calling one would throw, so it is
    // treated like a missing entry.
    if (found == factories_.constEnd() || !*found) {
        qCWarning(lcUi, "Storyboard %s has no screen with identifier %s", qPrintable(name_),
                  qPrintable(identifier));
        return nullptr;
    }
    std::unique_ptr<ViewController> screen = (*found)();
    if (!screen) {
        qCWarning(lcUi, "Storyboard %s could not make the screen %s", qPrintable(name_),
                  qPrintable(identifier));
        return nullptr;
    }
    // Set once the factory has returned, so a screen's constructor cannot rely on these two fields
    // yet.
    screen->storyboard_ = this;
    screen->storyboardIdentifier_ = identifier;
    if (screen->objectName().isEmpty()) {
        screen->setObjectName(identifier);
    }
    return screen;
}

QString Storyboard::segueKey(const QString& sourceClassName, const QString& name)
{
    // A newline cannot occur in a class name, so class and segue name cannot run together. An
    // empty class part marks a segue registered for every source.
    return sourceClassName + QLatin1Char('\n') + name;
}

void Storyboard::registerSegue(const QString& name, const QString& destinationIdentifier)
{
    segues_.insert(segueKey({}, name), destinationIdentifier);
}

void Storyboard::registerSegue(const QString& sourceClassName, const QString& name,
                               const QString& destinationIdentifier)
{
    segues_.insert(segueKey(sourceClassName, name), destinationIdentifier);
}

QString Storyboard::destinationForSegue(const QString& name, const ViewController* source) const
{
    if (source) {
        // Climbs from the most derived class, so the nearest registration wins. For a class
        // kivo::Home it tries "kivo::Home", then "Home", then both forms of its base class.
        for (const QMetaObject* meta = source->metaObject(); meta; meta = meta->superClass()) {
            // Registrations may name the class with or without its namespace.
            const QString full = QString::fromLatin1(meta->className());
            const QString bare = full.section(QStringLiteral("::"), -1);
            for (const QString& className : {full, bare}) {
                const auto found = segues_.constFind(segueKey(className, name));
                if (found != segues_.constEnd()) {
                    return *found;
                }
            }
        }
    }
    return segues_.value(segueKey({}, name));
}

ViewController* Storyboard::performSegue(const QString& name, ViewController* source,
                                         QObject* sender, Animated animated, const HandOff& handOff)
{
    const char* sourceClass = source ? source->metaObject()->className() : "(none)";
    const QString destinationId = destinationForSegue(name, source);
    if (destinationId.isEmpty()) {
        qCWarning(lcUi, "No segue named %s from %s", qPrintable(name), sourceClass);
        return nullptr;
    }
    NavigationController* navigation = source ? source->navigationController() : nullptr;
    if (!navigation) {
        qCWarning(lcUi, "The segue %s from %s has no navigation stack to push on",
                  qPrintable(name), sourceClass);
        return nullptr;
    }
    // Built only after the lookup and the stack check, so a segue that fails either one constructs
    // no screen.
    std::unique_ptr<ViewController> destination = instantiateViewController(destinationId);
    if (!destination) {
        return nullptr;
    }
    StoryboardSegue segue(name, source, destination.get());
    source->prepareForSegue(segue, sender);
    if (handOff) {
        handOff(*destination);
    }
    // Taken before the move below, which leaves the unique_ptr empty.
    ViewController* pushed = destination.get();
    navigation->pushViewController(std::move(destination), animated);
    return pushed;
}

}  // namespace kivo
