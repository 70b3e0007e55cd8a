CREATE TABLE E_UserGroup (
    GroupID INTEGER PRIMARY KEY,
    GroupName TEXT
);
INSERT INTO E_UserGroup VALUES (0, 'User');
INSERT INTO E_UserGroup VALUES (1, 'Admin');
