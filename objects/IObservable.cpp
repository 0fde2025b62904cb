/*
 * Keeps a program-wide list of containers pointing at observables; an ending observable clears its
 * first container.
 */
#include "objects/IObservable.h"

int IObservable::sNextId = 0;

std::list<ObservableContainer*>& GetObserverList()
{
  // Heap-allocated and never freed, so observables ending during exit still find it.
  static auto* list = new std::list<ObservableContainer*>();
  return *list;
}

IObservable::IObservable(std::string name_) : name(std::move(name_)), id(sNextId++) {}

IObservable::~IObservable()
{
  for (ObservableContainer* c : GetObserverList())
    if (c && c->observable == this)
    {
      c->observable = nullptr;
      break;
    }
}

void RegisterObservable(IObservable* o) { GetObserverList().push_back(new ObservableContainer(o)); }
