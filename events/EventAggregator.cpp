#include "events/EventAggregator.h"

#include "events/EventIds.h"

#include <algorithm>

namespace
{
    // Process-wide state shared by every plug-in instance in the process.
    struct ProcessWideEventState
    {
        juce::CriticalSection dispatchLock;
        int dispatchDepth = 0; // guarded by dispatchLock

        juce::CriticalSection registryLock;
        std::vector<EventAggregator*> registry; // guarded by registryLock, in creation order
    };

    ProcessWideEventState& processWide()
    {
        static ProcessWideEventState state;
        return state;
    }

    // Pointers this low cannot be live objects; unsubscribing them is ignored.
    bool isPlausiblePointer (const void* p) noexcept
    {
        return reinterpret_cast<std::uintptr_t> (p) >= 4096;
    }
} // namespace

//==============================================================================
EventListener::EventListener (std::shared_ptr<EventAggregator> aggregatorToUse)
    : aggregator (std::move (aggregatorToUse))
{
}

EventListener::~EventListener()
{
    {
        const juce::ScopedLock sl (EventAggregator::getDispatchLock());
        if (aggregator != nullptr)
            aggregator->unsubscribe (this);
    }
    aggregator.reset();
}

//==============================================================================
EventAggregator::EventAggregator (const juce::String& nameToUse)
    : name (nameToUse.isEmpty() ? juce::String ("no debug name") : nameToUse)
{
    auto& state = processWide();
    const juce::ScopedLock sl (state.registryLock);
    state.registry.push_back (this);
}

EventAggregator::~EventAggregator()
{
    auto& state = processWide();
    const juce::ScopedLock registryScope (state.registryLock);
    const juce::ScopedLock dispatchScope (state.dispatchLock);
    state.registry.erase (std::remove (state.registry.begin(), state.registry.end(), this),
                          state.registry.end());
}

juce::CriticalSection& EventAggregator::getDispatchLock()
{
    return processWide().dispatchLock;
}

juce::CriticalSection& EventAggregator::getRegistryLock()
{
    return processWide().registryLock;
}

void EventAggregator::post (int id, int payload)
{
    auto& state = processWide();
    const juce::ScopedLock sl (state.dispatchLock);

    if (state.dispatchDepth >= 1)
        return; // a post from inside a handler is dropped

    ++state.dispatchDepth;

    // Entries carry increasing serial numbers, so after each handler (which may subscribe or
    // unsubscribe) the walk resumes at the first entry newer than the one just visited: no removed
    // entry is read and every entry present for the whole walk is visited once.
    std::uint64_t lastVisited = 0;
    for (;;)
    {
        const auto next = std::find_if (entries.begin(), entries.end(), [&] (const Entry& e)
                                        { return e.serial > lastVisited && e.id == id; });
        if (next == entries.end())
            break;

        lastVisited = next->serial;
        if (auto* listener = next->listener)
            listener->handleEvent (id, payload);
    }

    --state.dispatchDepth;
}

void EventAggregator::subscribe (int id, EventListener* listener)
{
    auto& state = processWide();
    const juce::ScopedLock sl (state.dispatchLock);

    const auto alreadyThere = std::any_of (entries.begin(), entries.end(), [&] (const Entry& e)
                                           { return e.listener == listener && e.id == id; });
    if (alreadyThere)
        return;

    ++state.dispatchDepth;
    entries.push_back ({ listener, id, ++lastSerial });
    --state.dispatchDepth;
}

void EventAggregator::unsubscribe (EventListener* listener)
{
    if (! isPlausiblePointer (listener) || ! isPlausiblePointer (this))
        return;

    entries.erase (std::remove_if (entries.begin(), entries.end(), [&] (const Entry& e)
                                   { return e.listener == listener; }),
                   entries.end());
}

void EventAggregator::broadcastRefresh()
{
    auto& state = processWide();
    const juce::ScopedTryLock tryLock (state.registryLock);
    if (! tryLock.isLocked())
        return;

    for (auto* aggregator : state.registry)
        aggregator->post (EventIds::Refresh, 0);
}
