/*
 * Carries a segue's name and two plain screen pointers from performSegue() to the source's
 * prepareForSegue(); the accessors return them as given, and either pointer is kept without a
 * check.
 */
#include "platform/ui/StoryboardSegue.h"

#include <utility>

namespace kivo {

StoryboardSegue::StoryboardSegue(QString identifier, ViewController* source,
                                 ViewController* destination)
    : identifier_(std::move(identifier)), source_(source), destination_(destination)
{
}

QString StoryboardSegue::identifier() const
{
    return identifier_;
}

ViewController* StoryboardSegue::sourceViewController() const
{
    return source_;
}

ViewController* StoryboardSegue::destinationViewController() const
{
    return destination_;
}

}  // namespace kivo
