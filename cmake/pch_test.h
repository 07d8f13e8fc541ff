#pragma once
#include "pch.h"
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
