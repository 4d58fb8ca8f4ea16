#pragma once

// The table of window factories, by class name, through which the main
// window creates its child windows. Each area registers its windows once at
// program start (the program's wiring in app/ calls the areas' Registra*
// functions):
//
//     RegistraJanela("TForHis", [] { return new TForHis; });
//
// and the menu item that opens it is enabled from then on (it stays disabled
// while no factory is registered).

#include <QString>

#include <functional>

class QWidget;

// Creates a new window of one class (no parent: the frame adopts it).
using FabricaJanela = std::function<QWidget*()>;
// Registers (or replaces) the factory of a window class ("TForLan").
void RegistraJanela(const QString& classe, FabricaJanela fabrica);
// Forgets a factory (tests).
void RemoveJanela(const QString& classe);
bool JanelaRegistrada(const QString& classe);
// The classes with a factory, in name order.
QStringList JanelasRegistradas();
// A new window of the class with its class name kept in the property
// "ClasseJanela"; nullptr when no factory is registered.
QWidget* CriaJanela(const QString& classe);
// The class name of a window created by CriaJanela (else its C++ class name).
QString ClasseDaJanela(const QWidget* janela);
