-- The rows written here are the default entries (IsDefault 1): editable, not deletable.
CREATE TABLE E_Dictionary (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    Type INTEGER,
    Key TEXT,
    Value1 TEXT,
    Value2 TEXT,
    IsDefault INTEGER DEFAULT 0
);
INSERT INTO E_Dictionary (Type, Key, Value1, Value2, IsDefault) VALUES (0, 'Internal', 'INT', '1', 1);
INSERT INTO E_Dictionary (Type, Key, Value1, Value2, IsDefault) VALUES (0, 'Surgery', 'SUR', '2', 1);
INSERT INTO E_Dictionary (Type, Key, Value1, Value2, IsDefault) VALUES (0, 'Pediatrics', 'PED', '3', 1);
INSERT INTO E_Dictionary (Type, Key, Value1, Value2, IsDefault) VALUES (0, 'Emergency', 'EMG', '4', 1);
