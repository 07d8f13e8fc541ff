#pragma once
// The program's windows in a window test, opened by name as the main window opens them: each in a
// frame of a test workspace, made the active one. And a demo school opened as the current company.
//
//     std::unique_ptr<DemoCompany> school = std::make_unique<DemoCompany>(60, 3);
//     std::unique_ptr<HostedWindows> windows = std::make_unique<HostedWindows>();
//     QPointer<QWidget> w = Workspace::openWindow(QStringLiteral("frmFeesDues"));
#include "AppState.h"
#include "Database.h"
#include "DemoSchool.h"
#include "ProgramWindows.h"
#include "TestSupport.h"
#include "TestWorkspace.h"
#include "Workspace.h"

#include <memory>

class HostedWindows {
public:
    HostedWindows()
    {
        Workspace::clearWindows();
        registerProgramWindows();
        m_area = std::make_unique<TestWorkspace>();
        m_area->hostChildren();
        m_area->show();
    }
    ~HostedWindows()
    {
        m_area.reset();
        Workspace::clearWindows();
    }
    HostedWindows(const HostedWindows &) = delete;
    HostedWindows &operator=(const HostedWindows &) = delete;

private:
    std::unique_ptr<TestWorkspace> m_area;
};

class DemoCompany {
public:
    DemoCompany(int students, quint64 seed)
    {
        const QString company = m_folder.path() + QStringLiteral("/Demo");
        const DemoSchool::Summary demo = DemoSchool::make(company, students, seed);
        App::CurrentCompanyFolder = company;
        App::CompanyDatabase().open(demo.file);
    }
    ~DemoCompany() { App::CompanyDatabase().close(); }
    DemoCompany(const DemoCompany &) = delete;
    DemoCompany &operator=(const DemoCompany &) = delete;

private:
    TestSupport::ProgramFolder m_folder;
};
