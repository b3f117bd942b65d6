#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

class EventAggregator;

// Base of every subscriber. Subclasses subscribe in their constructors; the destructor removes
// every subscription of the listener, holding the process-wide dispatch lock, so that no event
// reaches a listener that is being destroyed.
class EventListener
{
public:
    explicit EventListener (std::shared_ptr<EventAggregator> aggregatorToUse);
    virtual ~EventListener();

    // Called on the posting thread, under the dispatch lock, one event at a time.
    virtual void handleEvent (int id, int payload) = 0;

    const juce::String& getListenerName() const noexcept { return listenerName; }
    const std::shared_ptr<EventAggregator>& getAggregator() const noexcept { return aggregator; }

protected:
    juce::String listenerName;
    std::shared_ptr<EventAggregator> aggregator;

    JUCE_DECLARE_NON_COPYABLE (EventListener)
};

// The publish/subscribe hub of one plug-in instance. Delivery is synchronous on the posting
// thread; a post made from inside a handler is dropped.
class EventAggregator
{
public:
    explicit EventAggregator (const juce::String& name);
    ~EventAggregator();

    // Any thread. Calls every subscriber of id, in subscription order.
    void post (int id, int payload);

    // Any thread. Adds (listener, id) unless it is already there.
    void subscribe (int id, EventListener* listener);

    // Removes every entry of the listener. The caller holds the dispatch lock.
    void unsubscribe (EventListener* listener);

    // Posts (Refresh, 0) on every live aggregator; gives up at once if the registry is busy.
    static void broadcastRefresh();

    // The process-wide lock that orders all posts, subscriptions and listener destructions.
    static juce::CriticalSection& getDispatchLock();

    // The lock of the process-wide list of live aggregators (taken before the dispatch lock).
    static juce::CriticalSection& getRegistryLock();

    const juce::String& getName() const noexcept { return name; }

private:
    struct Entry
    {
        EventListener* listener;
        int id;
        std::uint64_t serial; // increases with every subscription
    };

    juce::String name;
    std::vector<Entry> entries;       // guarded by the dispatch lock
    std::uint64_t lastSerial = 0;     // guarded by the dispatch lock

    JUCE_DECLARE_NON_COPYABLE (EventAggregator)
};
