#pragma once
// Opening the window system. Without a display the toolkit would end the
// process with an abort and several lines of plugin detail; the program says
// in one line what is missing and ends with exit code 1 instead.

#include <QApplication>

#include <memory>

// Creates the application object (argc must outlive it). Messages the toolkit
// logs while it starts are held back and passed on once it has started; when
// it cannot start they are dropped for the one line.
std::unique_ptr<QApplication> openWindowSystem(int& argc, char** argv);
