#pragma once
// The headers that nearly every test program of a folder parses, compiled
// once per folder and reused by each of its test programs: parsing them is
// most of what a small test costs to build. What a folder's libraries do not
// offer (widgets, QtTest) is left out there.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <QByteArray>
#include <QString>

#if __has_include(<QWidget>)
#include <QApplication>
#include <QWidget>
#endif
#if __has_include(<QTest>)
#include <QTest>
#endif
