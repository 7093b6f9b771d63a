// What the client-server engines are asked about their tables.

#pragma once

#include <string_view>

namespace ledra {

// In all but the first statement, "%s" stands for the table's name as a literal. Results are read by
// position.
struct TCatalogSQL {
  // Gives one name per row. Each is put, as it was returned, into the four statements below, so it
  // has to be spelled as the catalog stores it.
  std::string_view Tables;       // name
  // The reader takes positions 0 to 6, so a statement has to give all seven results in this order,
  // whatever it calls them.
  std::string_view Columns;      // name, type, nullable, default, length, precision, scale
  std::string_view PrimaryKey;   // column
  // A key of several columns may come as several rows that repeat the constraint's name.
  std::string_view ForeignKeys;  // constraint, column, referenced table, referenced column, delete rule
  // The reader begins a new index whenever the name differs from that of the row before, so
  // without the ordering one index could be split into several.
  std::string_view Indexes;      // index, unique, column; ordered by index and position
  // Compared exactly, with regard to case: "yes" would not count as "YES".
  std::string_view Nullable;     // How the results spell that a column is nullable,
  std::string_view Unique;       // and that an index is unique.
  // Names are not trimmed by the reader even then, so the statements themselves have to return
  // them without blanks.
  bool PadsText = false;         // Types, defaults and rules come with blanks around them.
};

// In the pattern for "_ledra_", four backslashes in C++ are two in the statement, and MySQL's
// string literal by default turns these into the one that escapes "_". The joins compare schema
// and table besides the constraint's name, because MySQL calls every primary key PRIMARY and the
// name alone would bring in the keys of other tables. Indexes that carry the name of a unique or
// foreign key constraint are left out, for which "%s" occurs twice in that statement. The flag
// read there is non_unique, so "0" is what marks a unique index.
inline constexpr TCatalogSQL MySQLCatalog{
    .Tables =
        "SELECT table_name FROM information_schema.tables "
        "WHERE table_schema=DATABASE() AND table_type='BASE TABLE' AND table_name NOT LIKE "
        "'\\\\_ledra\\\\_%' ORDER BY table_name",
    .Columns =
        "SELECT column_name, data_type, is_nullable, column_default, character_maximum_length, "
        "numeric_precision, numeric_scale FROM information_schema.columns "
        "WHERE table_schema=DATABASE() AND table_name=%s ORDER BY ordinal_position",
    .PrimaryKey =
        "SELECT kcu.column_name FROM information_schema.table_constraints tc "
        "JOIN information_schema.key_column_usage kcu ON tc.constraint_name=kcu.constraint_name AND "
        "tc.table_schema=kcu.table_schema AND tc.table_name=kcu.table_name "
        "WHERE tc.table_schema=DATABASE() AND tc.table_name=%s AND tc.constraint_type='PRIMARY KEY' "
        "ORDER BY kcu.ordinal_position",
    .ForeignKeys =
        "SELECT tc.constraint_name, kcu.column_name, kcu.referenced_table_name, "
        "kcu.referenced_column_name, rc.delete_rule FROM information_schema.table_constraints tc "
        "JOIN information_schema.key_column_usage kcu ON tc.constraint_name=kcu.constraint_name AND "
        "tc.table_schema=kcu.table_schema AND tc.table_name=kcu.table_name "
        "JOIN information_schema.referential_constraints rc ON tc.constraint_name=rc.constraint_name AND "
        "tc.table_schema=rc.constraint_schema AND tc.table_name=rc.table_name "
        "WHERE tc.table_schema=DATABASE() AND tc.table_name=%s AND tc.constraint_type='FOREIGN KEY'",
    .Indexes =
        "SELECT index_name, non_unique, column_name FROM information_schema.statistics "
        "WHERE table_schema=DATABASE() AND table_name=%s AND index_name<>'PRIMARY' AND index_name NOT IN "
        "(SELECT tc.constraint_name "
        "FROM information_schema.table_constraints tc   WHERE tc.table_schema=DATABASE() AND "
        "tc.table_name=%s   AND tc.constraint_type IN ('UNIQUE','FOREIGN KEY')) "
        "ORDER BY index_name, seq_in_index",
    .Nullable = "YES",
    .Unique = "0",
};

// Only the current schema is read. Foreign keys come from pg_constraint, whose one-letter delete
// rules are spelled out: 'c' becomes CASCADE, and a letter without a case of its own, such as 'a',
// becomes NO ACTION. For indexes, the join with ANY finds the columns but not their order, which
// array_position restores: if indkey is "2 1", the column with attnum 2 comes first. Indexes that
// back a primary key or a unique constraint are left out through conindid. The column is_unique is
// a boolean, and the reader compares its text with "True".
inline constexpr TCatalogSQL PostgresCatalog{
    .Tables =
        "SELECT table_name FROM information_schema.tables "
        "WHERE table_schema=current_schema() AND table_type='BASE TABLE' AND lower(table_name) NOT LIKE "
        "'\\_ledra\\_%' ESCAPE '\\' ORDER BY table_name",
    .Columns =
        "SELECT column_name, data_type, is_nullable, column_default, character_maximum_length, "
        "numeric_precision, numeric_scale FROM information_schema.columns "
        "WHERE table_schema=current_schema() AND table_name=%s ORDER BY ordinal_position",
    .PrimaryKey =
        "SELECT kcu.column_name FROM information_schema.table_constraints tc "
        "JOIN information_schema.key_column_usage kcu ON tc.constraint_name=kcu.constraint_name AND "
        "tc.table_schema=kcu.table_schema AND tc.table_name=kcu.table_name "
        "WHERE tc.table_schema=current_schema() AND tc.table_name=%s AND tc.constraint_type='PRIMARY KEY' "
        "ORDER BY kcu.ordinal_position",
    .ForeignKeys =
        "SELECT c.conname AS constraint_name, a.attname AS column_name, rt.relname AS ref_table, "
        "ra.attname AS ref_column, CASE c.confdeltype WHEN 'c' THEN 'CASCADE' WHEN 'n' THEN 'SET NULL'   "
        "WHEN 'd' THEN 'SET DEFAULT' WHEN 'r' THEN 'RESTRICT' ELSE 'NO ACTION' END AS delete_rule "
        "FROM pg_catalog.pg_constraint c JOIN pg_catalog.pg_class t ON t.oid=c.conrelid "
        "JOIN pg_catalog.pg_namespace n ON n.oid=t.relnamespace "
        "JOIN pg_catalog.pg_class rt ON rt.oid=c.confrelid "
        "JOIN pg_catalog.pg_attribute a ON a.attrelid=c.conrelid AND a.attnum=c.conkey[1] "
        "JOIN pg_catalog.pg_attribute ra ON ra.attrelid=c.confrelid AND ra.attnum=c.confkey[1] "
        "WHERE c.contype='f' AND n.nspname=current_schema() AND t.relname=%s",
    .Indexes =
        "SELECT ic.relname AS index_name, ix.indisunique AS is_unique, a.attname AS col_name "
        "FROM pg_catalog.pg_index ix JOIN pg_catalog.pg_class tc ON ix.indrelid=tc.oid "
        "JOIN pg_catalog.pg_class ic ON ix.indexrelid=ic.oid "
        "JOIN pg_catalog.pg_namespace ns ON tc.relnamespace=ns.oid "
        "JOIN pg_catalog.pg_attribute a ON a.attrelid=tc.oid AND a.attnum=ANY(ix.indkey) "
        "WHERE ns.nspname=current_schema() AND tc.relname=%s AND NOT ix.indisprimary AND NOT EXISTS "
        "(SELECT 1 "
        "FROM pg_catalog.pg_constraint c   WHERE c.conindid=ix.indexrelid AND c.contype IN ('p','u')) "
        "ORDER BY ic.relname, array_position(ix.indkey, a.attnum)",
    .Nullable = "YES",
    .Unique = "True",
};

// The system tables hold types as numbers, which the CASE turns into names. Integer types with a
// subtype of 1 or 2, or with a negative scale, are really NUMERIC or DECIMAL, so they are tested
// before the plain names. The scale is stored negated: NUMERIC(10,2) has -2 there and is reported
// as 2. A column is NOT NULL if its own flag or, where that is null, the flag of its domain is 1.
// Names are stored padded, hence the TRIM around each one returned. Both sides of a foreign key
// are paired by segment position, so a key of two columns gives two rows.
inline constexpr TCatalogSQL FirebirdCatalog{
    .Tables =
        "SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS "
        "WHERE COALESCE(RDB$SYSTEM_FLAG,0)=0 AND RDB$VIEW_BLR IS NULL AND UPPER(TRIM(RDB$RELATION_NAME)) "
        "NOT STARTING WITH '_LEDRA_' ORDER BY RDB$RELATION_NAME",
    .Columns =
        "SELECT TRIM(rf.RDB$FIELD_NAME) AS col_name, TRIM(CASE WHEN f.RDB$FIELD_TYPE IN (7,8,16,26) AND "
        "(COALESCE(f.RDB$FIELD_SUB_TYPE,0) IN (1,2)   OR COALESCE(f.RDB$FIELD_SCALE,0)<0) THEN   (CASE "
        "f.RDB$FIELD_SUB_TYPE WHEN 1 THEN 'NUMERIC' ELSE 'DECIMAL' END) WHEN f.RDB$FIELD_TYPE=261 AND "
        "COALESCE(f.RDB$FIELD_SUB_TYPE,0)=1 THEN 'BLOB SUB_TYPE 1' ELSE (CASE f.RDB$FIELD_TYPE WHEN 7 THEN "
        "'SMALLINT' WHEN 8 THEN 'INTEGER' WHEN 16 THEN 'BIGINT' WHEN 26 THEN 'INT128' WHEN 10 THEN 'FLOAT' "
        "WHEN 27 THEN 'DOUBLE PRECISION' WHEN 24 THEN 'DECFLOAT' WHEN 25 THEN 'DECFLOAT' WHEN 37 THEN "
        "'VARCHAR' WHEN 14 THEN 'CHAR' WHEN 12 THEN 'DATE' WHEN 13 THEN 'TIME' WHEN 35 THEN 'TIMESTAMP' "
        "WHEN 28 THEN 'TIME WITH TIME ZONE' WHEN 29 THEN 'TIMESTAMP WITH TIME ZONE' WHEN 261 THEN 'BLOB' "
        "WHEN 23 THEN 'BOOLEAN' ELSE CAST(f.RDB$FIELD_TYPE AS VARCHAR(20)) END) END) AS data_type, CASE "
        "WHEN COALESCE(rf.RDB$NULL_FLAG,f.RDB$NULL_FLAG,0)=1 THEN 0 ELSE 1 END AS is_nullable, "
        "COALESCE(rf.RDB$DEFAULT_SOURCE,'') AS dflt_value, COALESCE(f.RDB$CHARACTER_LENGTH,0) AS max_len, "
        "COALESCE(f.RDB$FIELD_PRECISION,0) AS num_prec, -COALESCE(f.RDB$FIELD_SCALE,0) AS num_scale "
        "FROM RDB$RELATION_FIELDS rf JOIN RDB$FIELDS f ON rf.RDB$FIELD_SOURCE=f.RDB$FIELD_NAME "
        "WHERE rf.RDB$RELATION_NAME=%s ORDER BY rf.RDB$FIELD_POSITION",
    .PrimaryKey =
        "SELECT TRIM(sg.RDB$FIELD_NAME) FROM RDB$RELATION_CONSTRAINTS rc "
        "JOIN RDB$INDEX_SEGMENTS sg ON rc.RDB$INDEX_NAME=sg.RDB$INDEX_NAME "
        "WHERE rc.RDB$RELATION_NAME=%s AND rc.RDB$CONSTRAINT_TYPE='PRIMARY KEY' "
        "ORDER BY sg.RDB$FIELD_POSITION",
    .ForeignKeys =
        "SELECT TRIM(rc.RDB$CONSTRAINT_NAME) AS fk_name, TRIM(sg.RDB$FIELD_NAME) AS fk_col, "
        "TRIM(rc2.RDB$RELATION_NAME) AS ref_table, TRIM(sg2.RDB$FIELD_NAME) AS ref_col, "
        "TRIM(refc.RDB$DELETE_RULE) AS del_rule FROM RDB$RELATION_CONSTRAINTS rc "
        "JOIN RDB$INDEX_SEGMENTS sg ON rc.RDB$INDEX_NAME=sg.RDB$INDEX_NAME "
        "JOIN RDB$REF_CONSTRAINTS refc ON rc.RDB$CONSTRAINT_NAME=refc.RDB$CONSTRAINT_NAME "
        "JOIN RDB$RELATION_CONSTRAINTS rc2 ON refc.RDB$CONST_NAME_UQ=rc2.RDB$CONSTRAINT_NAME "
        "JOIN RDB$INDEX_SEGMENTS sg2 ON rc2.RDB$INDEX_NAME=sg2.RDB$INDEX_NAME AND "
        "sg.RDB$FIELD_POSITION=sg2.RDB$FIELD_POSITION "
        "WHERE rc.RDB$RELATION_NAME=%s AND rc.RDB$CONSTRAINT_TYPE='FOREIGN KEY'",
    .Indexes =
        "SELECT TRIM(idx.RDB$INDEX_NAME) AS idx_name, idx.RDB$UNIQUE_FLAG AS is_unique, "
        "TRIM(sg.RDB$FIELD_NAME) AS col_name FROM RDB$INDICES idx "
        "JOIN RDB$INDEX_SEGMENTS sg ON idx.RDB$INDEX_NAME=sg.RDB$INDEX_NAME "
        "WHERE idx.RDB$RELATION_NAME=%s AND COALESCE(idx.RDB$SYSTEM_FLAG,0)=0 AND NOT EXISTS (SELECT 1 "
        "FROM RDB$RELATION_CONSTRAINTS rc   WHERE rc.RDB$INDEX_NAME=idx.RDB$INDEX_NAME) "
        "ORDER BY idx.RDB$INDEX_NAME, sg.RDB$FIELD_POSITION",
    .Nullable = "1",
    .Unique = "1",
    .PadsText = true,
};

// Reads the USER_ views, which show what the connected user owns. A length is given for character
// types only, and precision and scale for NUMBER only, with 0 for all others. NUMBER(10,2) gives
// 10 and 2, a NUMBER without either gives 0 and 0, and one with a scale of 0 but no precision,
// which is how Oracle keeps INTEGER, gives 38 and 0. Foreign key columns are paired by position
// with those of the referenced constraint. Indexes used by a primary key ('P') or unique ('U')
// constraint are left out.
inline constexpr TCatalogSQL OracleCatalog{
    .Tables =
        "SELECT TABLE_NAME FROM USER_TABLES "
        "WHERE DROPPED='NO' AND UPPER(TABLE_NAME) NOT LIKE '\\_LEDRA\\_%' ESCAPE '\\' ORDER BY TABLE_NAME",
    .Columns =
        "SELECT COLUMN_NAME AS col_name, DATA_TYPE AS data_type, NULLABLE AS is_nullable, DATA_DEFAULT AS "
        "dflt_value, CASE WHEN DATA_TYPE IN ('CHAR','NCHAR','VARCHAR2','NVARCHAR2') THEN CHAR_LENGTH ELSE "
        "0 END AS max_len, CASE WHEN DATA_TYPE='NUMBER' AND DATA_PRECISION IS NULL AND DATA_SCALE=0 THEN "
        "38   WHEN DATA_TYPE='NUMBER' THEN NVL(DATA_PRECISION,0) ELSE 0 END AS num_prec, CASE WHEN "
        "DATA_TYPE='NUMBER' THEN NVL(DATA_SCALE,0) ELSE 0 END AS num_scale FROM USER_TAB_COLUMNS "
        "WHERE TABLE_NAME=%s ORDER BY COLUMN_ID",
    .PrimaryKey =
        "SELECT cc.COLUMN_NAME FROM USER_CONSTRAINTS c "
        "JOIN USER_CONS_COLUMNS cc ON cc.CONSTRAINT_NAME=c.CONSTRAINT_NAME "
        "WHERE c.TABLE_NAME=%s AND c.CONSTRAINT_TYPE='P' ORDER BY cc.POSITION",
    .ForeignKeys =
        "SELECT c.CONSTRAINT_NAME AS fk_name, cc.COLUMN_NAME AS fk_col, rc.TABLE_NAME AS ref_table, "
        "rcc.COLUMN_NAME AS ref_col, c.DELETE_RULE AS del_rule FROM USER_CONSTRAINTS c "
        "JOIN USER_CONS_COLUMNS cc ON cc.CONSTRAINT_NAME=c.CONSTRAINT_NAME "
        "JOIN USER_CONSTRAINTS rc ON rc.CONSTRAINT_NAME=c.R_CONSTRAINT_NAME AND rc.OWNER=c.R_OWNER "
        "JOIN USER_CONS_COLUMNS rcc ON rcc.CONSTRAINT_NAME=rc.CONSTRAINT_NAME AND rcc.POSITION=cc.POSITION "
        "WHERE c.TABLE_NAME=%s AND c.CONSTRAINT_TYPE='R' ORDER BY c.CONSTRAINT_NAME, cc.POSITION",
    .Indexes =
        "SELECT i.INDEX_NAME AS idx_name, i.UNIQUENESS AS uniqueness, ic.COLUMN_NAME AS col_name "
        "FROM USER_INDEXES i JOIN USER_IND_COLUMNS ic ON ic.INDEX_NAME=i.INDEX_NAME "
        "WHERE i.TABLE_NAME=%s AND NOT EXISTS (SELECT 1 "
        "FROM USER_CONSTRAINTS c   WHERE c.INDEX_NAME=i.INDEX_NAME AND c.CONSTRAINT_TYPE IN ('P','U')) "
        "ORDER BY i.INDEX_NAME, ic.COLUMN_POSITION",
    .Nullable = "Y",
    .Unique = "UNIQUE",
    .PadsText = true,
};

}  // namespace ledra
