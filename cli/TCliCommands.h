#pragma once

#include <QStringList>

// The commands of quorvis-cli. Each takes the arguments after its name,
// writes progress and messages to standard error and its result to standard
// output, and returns the exit code: 0 done, 1 failed, 2 not understood.
namespace TCliCommands {

int Run(const QStringList& arguments);
QString Help();
int Build(const QStringList& arguments);
// TCliPublish.cpp
int Publish(const QStringList& arguments);
int Sites(const QStringList& arguments);
// cli/TCliSendSettings.cpp
int SendSettings(const QStringList& arguments);
int SubmitSite(const QStringList& arguments);
// cli/TCliMail.cpp
int Mail(const QStringList& arguments);
// cli/TCliOrders.cpp
int Orders(const QStringList& arguments);
// cli/TCliImportExport.cpp
int Import(const QStringList& arguments);
int Export(const QStringList& arguments);
int ImportWebsite(const QStringList& arguments);
// cli/TCliUtilities.cpp
int Resize(const QStringList& arguments);
int Backup(const QStringList& arguments);
int Verify(const QStringList& arguments);
int Restore(const QStringList& arguments);

} // namespace TCliCommands
