// Test entry point of the core tests: one QCoreApplication for every test of
// the executable. Compiled into each core test, so that a core test that
// picks up the window libraries fails to build.
#if defined(QT_GUI_LIB) || defined(QT_WIDGETS_LIB)
#error "a core test links Qt Core only"
#endif

#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
