#pragma once

#include <list>
#include <string>

class IObservable;

// Holds one watched value in the program-wide observer list.
class ObservableContainer
{
public:
  explicit ObservableContainer(IObservable* o) : observable(o) {}
  virtual ~ObservableContainer() = default;
  IObservable* observable;
};

// Base of a watched value: a name and a program-wide id.
class IObservable
{
public:
  explicit IObservable(std::string name_ = "");
  // Clears the first container that points here (the container stays listed).
  virtual ~IObservable();
  // Compares the watched value with its last copy and reports a change.
  virtual void Check() = 0;

  std::string name;
  int id;

  static int sNextId;
};

// The program-wide observer list (lives until exit).
std::list<ObservableContainer*>& GetObserverList();
// Appends a container pointing at `o`.
void RegisterObservable(IObservable* o);
