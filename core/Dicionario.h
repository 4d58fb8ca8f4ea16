#pragma once

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

#include "platform/db/Schema.h"

// The data dictionary: the description of every table the program uses, kept
// as one readable text file (core/dicionario/dicionario.txt) that travels
// inside the program as a resource. The loader writes it into TbStr/TbStrD of
// an empty system folder; the structure check creates and restructures the
// tables from these definitions.

// One table of the dictionary.
struct TabelaDicionario {
    db::TableDef def;                     // name as the dictionary spells it, fields, indexes (primary first)
    QString caption;                      // TbStr.nom_str
    QString aplicacao;                    // TbStr.Apl_Str: "QUORVALINDETO" or "GENERICO"
    QString pasta;                        // where it lives: "system", "company", "central" or "any"
    bool temExcluidos = false;            // has the "_x" companion of deleted rows
    QMap<QString, QString> fieldCaptions; // field name as written -> caption
    QMap<QString, QString> indexCaptions; // index field list ("a;b", columns as declared) -> caption
};

struct Dicionario {
    int versao = 0;
    QList<TabelaDicionario> tabelas;
    QList<QPair<QString, QString>> modulos; // (cod_mod, des_mod), in file order

    // The table named `name`, without regard to case; a companion name ("TbLcl_x")
    // gives its table's definition. Null when the dictionary lacks it.
    const TabelaDicionario* find(const QString& name) const;
};

// Parses the dictionary text. A malformed line throws std::runtime_error whose
// message names the line number ("linha N: ...").
Dicionario parseDicionario(const QString& text);

// The dictionary shipped with the program.
Dicionario carregaDicionario();

// Type names as the dictionary writes them ("Text", "Money", ...), for the
// rows of TbStrD; the reverse answers false for an unknown name.
QString nomeDoTipo(db::FieldType tipo);
bool tipoDoNome(const QString& nome, db::FieldType& tipo);

// Index captions are stored in TbStrD with this prefix ("Índice por Código"),
// and the sort menus show them without it.
QString descricaoIndiceArmazenada(const QString& caption);
