/*
 * Gives each extension panel the component it extends and a width of 200, keeping the panel's
 * current height. Painting and layout are left to the derived panels.
 */
#include "editor/DataNode_Extension.h"

DataNode_Extension::DataNode_Extension(::Component* component) : mComponent(component) { setSize(kWidth, getHeight()); }

DataNode_Extension::~DataNode_Extension() = default;

void DataNode_Extension::paint(juce::Graphics&) {}

void DataNode_Extension::resized() {}
